/*
 * Two constant sets of limits live here, and callers get a reference to one of them.
 */
#include "map/map_feed_limits.h"

namespace {

// Nine cells; the integer divisions below round down, giving 33 per cell normally and 16 on a slow
// device.
constexpr size_t kGridCells = kFeedGridSide * kFeedGridSide;

constexpr MapFeedLimits kNormalLimits{
    .feedInterval = 0.1,
    .maximum = 300,
    .perCellMaximum = 300 / kGridCells,
    .perCellBatch = 10,
    .moveInViewBelow = 500,
};

constexpr MapFeedLimits kSlowLimits{
    .feedInterval = 0.25,
    .maximum = 150,
    .perCellMaximum = 150 / kGridCells,
    .perCellBatch = 5,
    .moveInViewBelow = 300,
};

}  // namespace

const MapFeedLimits& MapFeedLimits::forDevice(bool slowDevice) {
    return slowDevice ? kSlowLimits : kNormalLimits;
}

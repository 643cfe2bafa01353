/*
 * Both boxes are sized by one conversion from screen points to map units, so a result holds only
 * for the zoom at which it was computed.
 */
#include "map/map_feed_geometry.h"

#include "map/ksMapView.h"
#include "map/map_feed_limits.h"

namespace {

constexpr double kNearMarginPoints = 100.0;

}  // namespace

platform::MapSize pointBoxMapSize(const ksMapView& map, double points) {
    return map.mapRectForRect({{0, 0}, {points, points}}).size;
}

platform::MapRect nearArea(const ksMapView& map) {
    const platform::MapSize margin = pointBoxMapSize(map, kNearMarginPoints);
    const platform::MapRect visible = map.visibleMapRect();
    // The origin moves back one margin and the size grows by two: a view 300 points wide gives an
    // area 500 wide.
    return {{visible.origin.x - margin.width, visible.origin.y - margin.height},
            {visible.size.width + 2 * margin.width, visible.size.height + 2 * margin.height}};
}

platform::MapRect overlapBox(const ksMapView& map, platform::MapPoint centre) {
    const platform::MapSize box = pointBoxMapSize(map, kOverlapBoxPoints);
    return {{centre.x - box.width / 2, centre.y - box.height / 2}, box};
}

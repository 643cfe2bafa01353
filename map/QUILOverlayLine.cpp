#include "map/QUILOverlayLine.h"

#include <algorithm>
#include <iterator>

namespace {

std::vector<platform::MapPoint> project(const std::vector<platform::Coordinate>& points) {
    std::vector<platform::MapPoint> projected;
    projected.reserve(points.size());
    std::ranges::transform(points, std::back_inserter(projected), platform::mapPointForCoordinate);
    return projected;
}

}  // namespace

QUILOverlayLine::QUILOverlayLine(const std::vector<platform::Coordinate>& points,
                                 std::vector<platform::Json> heights)
    : points_(project(points)), heightArray_(std::move(heights)) {}

platform::Coordinate QUILOverlayLine::coordinate() const {
    // The map may ask any overlay; an empty track has no point to answer with.
    if (points_.empty()) return platform::kInvalidCoordinate;
    return platform::coordinateForMapPoint(points_.front());
}

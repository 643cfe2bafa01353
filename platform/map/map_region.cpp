/*
 * Converts between regions in degrees and rects in map points, and brings longitudes and x
 * positions back into one turn of the world through a shared modulo helper.
 */
#include "platform/map/map_region.h"

#include <cmath>

namespace platform {
namespace {

// `value` in [0, period).
double wrapped(double value, double period) {
    const double remainder = std::fmod(value, period);
    if (remainder >= 0.0) return remainder;
    // fmod keeps the sign of `value`; a tiny negative remainder rounds up to `period` itself.
    const double turned = remainder + period;
    return turned >= period ? 0.0 : turned;
}

}  // namespace

double normalizedLongitude(double longitude) {
    // For -190 the shifted value is -10, fmod leaves -10, one period added makes 350, and the
    // result is 170.
    return wrapped(longitude + 180.0, 360.0) - 180.0;
}

double wrappedMapX(double x) {
    return wrapped(x, kMapWorldSize);
}

bool isValidCenter(Coordinate center) {
    // A NaN latitude fails both comparisons, so only the longitude, which has no range, needs the
    // finite test.
    return center.latitude >= -90.0 && center.latitude <= 90.0 && std::isfinite(center.longitude);
}

bool isValidRegion(const CoordinateRegion& region) {
    const auto& [center, span] = region;
    return isValidCenter(center) && std::isfinite(span.latitudeDelta) &&
           std::isfinite(span.longitudeDelta) && span.latitudeDelta >= 0.0 &&
           span.longitudeDelta >= 0.0;
}

MapRect mapRectForCoordinateRegion(const CoordinateRegion& region) {
    const auto& [center, span] = region;
    const MapPoint northWest = mapPointForCoordinate(
        {center.latitude + span.latitudeDelta / 2.0, center.longitude - span.longitudeDelta / 2.0});
    const MapPoint southEast = mapPointForCoordinate(
        {center.latitude - span.latitudeDelta / 2.0, center.longitude + span.longitudeDelta / 2.0});
    return {northWest, {southEast.x - northWest.x, southEast.y - northWest.y}};
}

CoordinateRegion coordinateRegionForMapRect(const MapRect& rect) {
    const Coordinate middle = coordinateForMapPoint({rect.midX(), rect.midY()});
    const Coordinate northWest = coordinateForMapPoint(rect.origin);
    const Coordinate southEast = coordinateForMapPoint({rect.maxX(), rect.maxY()});
    // Only the centre is wrapped. The edges are subtracted as they come: 170 and 190 give a span
    // of 20, while wrapped edges of 170 and -170 would give -340.
    return {{middle.latitude, normalizedLongitude(middle.longitude)},
            {northWest.latitude - southEast.latitude, southEast.longitude - northWest.longitude}};
}

}  // namespace platform

/*
 * Projects coordinates to map points and back with the spherical Mercator formulas, and does the
 * arithmetic of map rects. The null rect is known by its infinite origin, so union, intersection
 * and inset test for it before they compute with edges.
 */
#include "platform/map/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// NaN stays NaN, the projection's documented answer, whatever order std::clamp compares in.
double clampLatitude(double latitude) {
    if (std::isnan(latitude)) return latitude;
    return std::clamp(latitude, -kMercatorLatitudeLimit, kMercatorLatitudeLimit);
}

}  // namespace

bool Coordinate::isValid() const {
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

MapRect MapRect::null() {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return {{infinity, infinity}, {0.0, 0.0}};
}

MapRect MapRect::world() {
    return {{0.0, 0.0}, {kMapWorldSize, kMapWorldSize}};
}

bool MapRect::isNull() const {
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool MapRect::contains(MapPoint point) const {
    // The null rect needs no test here: its minX and maxX are both infinite, so no x passes both
    // comparisons.
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool MapRect::intersects(const MapRect& other) const {
    if (isNull() || other.isNull()) return false;
    return minX() <= other.maxX() && other.minX() <= maxX() && minY() <= other.maxY() &&
           other.minY() <= maxY();
}

MapRect MapRect::unionWith(const MapRect& other) const {
    // Without these returns the null rect's infinite east and south edges would win the max and
    // make the union endless.
    if (isNull()) return other;
    if (other.isNull()) return *this;
    const double west = std::min(minX(), other.minX());
    const double north = std::min(minY(), other.minY());
    const double east = std::max(maxX(), other.maxX());
    const double south = std::max(maxY(), other.maxY());
    return {{west, north}, {east - west, south - north}};
}

MapRect MapRect::inset(double dx, double dy) const {
    if (isNull()) return null();
    // Each side loses the inset at both ends: a width of 10 inset by 3 leaves 4, by 5 leaves an
    // allowed 0, and by 6 gives the null rect.
    const MapSize shrunk{size.width - 2.0 * dx, size.height - 2.0 * dy};
    if (shrunk.width < 0.0 || shrunk.height < 0.0) return null();
    return {{origin.x + dx, origin.y + dy}, shrunk};
}

MapPoint mapPointForCoordinate(Coordinate coordinate) {
    const double x = (coordinate.longitude + 180.0) / 360.0 * kMapWorldSize;
    // ln(tan(pi/4 + phi/2)), the Mercator ordinate, is asinh(tan(phi)); it reaches +-pi at the
    // latitude limit, the world's edges.
    const double phi = clampLatitude(coordinate.latitude) * kRadiansPerDegree;
    const double mercatorY = std::asinh(std::tan(phi));
    // The minus turns north upward: the equator has ordinate 0 and lands at half the world's
    // height, while ordinate pi lands at y 0.
    const double y = (0.5 - mercatorY / (2.0 * std::numbers::pi)) * kMapWorldSize;
    return {x, y};
}

Coordinate coordinateForMapPoint(MapPoint point) {
    const double longitude = point.x / kMapWorldSize * 360.0 - 180.0;
    const double mercatorY = (0.5 - point.y / kMapWorldSize) * 2.0 * std::numbers::pi;
    const double latitude = std::atan(std::sinh(mercatorY)) / kRadiansPerDegree;
    return {latitude, longitude};
}

std::vector<double> worldOffsetsMeeting(const MapRect& rect) {
    const auto first = static_cast<long>(std::floor(rect.minX() / kMapWorldSize));
    // Taking one from the ceiling leaves out a copy that is only touched: a rect ending exactly at
    // the world's east edge gets last 0, not 1.
    const auto last = static_cast<long>(std::ceil(rect.maxX() / kMapWorldSize)) - 1;
    std::vector<double> offsets;
    for (long copy = first; copy <= last; ++copy)
        offsets.push_back(static_cast<double>(copy) * kMapWorldSize);
    return offsets;
}

}  // namespace platform

/*
 * Does geometry on a spherical earth. The arc's constructor reduces its two end points to a pair
 * of perpendicular unit vectors and an angle; a position along the arc is then a rotation in the
 * plane of those two vectors, converted back to latitude, longitude and heading.
 */
#include "tools/sample-server/great_circle.h"

#include <cmath>
#include <numbers>

namespace sample {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

}  // namespace

double distanceMetres(GeoPoint from, GeoPoint to) {
    const double lat1 = from.latitude * kRadiansPerDegree;
    const double lat2 = to.latitude * kRadiansPerDegree;
    const double dLat = lat2 - lat1;
    const double dLon = (to.longitude - from.longitude) * kRadiansPerDegree;
    // The haversine formula, which stays accurate for short distances. Rounding can lift h just
    // above 1 for opposite points, where asin would give NaN, so it is capped below.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::fmin(1.0, h)));
}

GreatCircleArc::Vector GreatCircleArc::unitVector(GeoPoint point) {
    const double lat = point.latitude * kRadiansPerDegree;
    const double lon = point.longitude * kRadiansPerDegree;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

GreatCircleArc::GreatCircleArc(GeoPoint from, GeoPoint to) : start_(unitVector(from)) {
    const Vector end = unitVector(to);
    const double along = start_.x * end.x + start_.y * end.y + start_.z * end.z;
    // The part of the end vector square to the start vector points along the arc.
    Vector square{end.x - along * start_.x, end.y - along * start_.y, end.z - along * start_.z};
    // The sine of the angle between the points. It is zero for equal or opposite points, which
    // have no single arc, and the division below then has no meaning.
    const double length =
        std::sqrt(square.x * square.x + square.y * square.y + square.z * square.z);
    towards_ = {square.x / length, square.y / length, square.z / length};
    // Sine and cosine together keep small angles accurate, where acos of the cosine alone would
    // lose digits.
    angle_ = std::atan2(length, along);
}

ArcPosition GreatCircleArc::at(double metresFromStart) const {
    const double angle = metresFromStart / kEarthRadiusMetres;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const Vector p{c * start_.x + s * towards_.x, c * start_.y + s * towards_.y,
                   c * start_.z + s * towards_.z};
    // The derivative of p by the angle, so it is the unit vector of travel at p. From 0,0 towards
    // 0,90 a quarter turn gives p = (0, 1, 0) and direction (-1, 0, 0): longitude 90, east 1,
    // north 0, heading 90.
    const Vector direction{c * towards_.x - s * start_.x, c * towards_.y - s * start_.y,
                           c * towards_.z - s * start_.z};

    const double horizontal = std::hypot(p.x, p.y);
    const double lat = std::atan2(p.z, horizontal);
    const double lon = std::atan2(p.y, p.x);
    // Components of the direction of flight along local east and north.
    const double east = -std::sin(lon) * direction.x + std::cos(lon) * direction.y;
    const double north = -std::sin(lat) * std::cos(lon) * direction.x -
                         std::sin(lat) * std::sin(lon) * direction.y + std::cos(lat) * direction.z;
    double heading = std::atan2(east, north) * kDegreesPerRadian;
    if (heading < 0) heading += 360.0;
    return {{lat * kDegreesPerRadian, lon * kDegreesPerRadian}, heading};
}

}  // namespace sample

#pragma once

namespace sample {

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kMetresPerKnotSecond = 1852.0 / 3600.0;

struct GeoPoint {
    double latitude;   // degrees
    double longitude;  // degrees, -180 to 180
};

double distanceMetres(GeoPoint from, GeoPoint to);

// Where an aircraft flying the arc is, and which way it points.
struct ArcPosition {
    GeoPoint point;
    double heading;  // degrees clockwise from north, 0 to 360
};

// The shorter great-circle arc between two distinct, not antipodal points, measured from its
// start. Points are worked out on the unit sphere, so each one costs a few trigonometric calls.
class GreatCircleArc {
  public:
    GreatCircleArc(GeoPoint from, GeoPoint to);

    double lengthMetres() const { return angle_ * kEarthRadiusMetres; }
    ArcPosition at(double metresFromStart) const;

  private:
    struct Vector {
        double x, y, z;
    };
    static Vector unitVector(GeoPoint point);

    Vector start_;    // unit vector of the first point
    Vector towards_;  // unit vector 90 degrees along the arc from the first point
    double angle_;    // radians from the first point to the second
};

}  // namespace sample

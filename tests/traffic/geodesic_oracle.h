#pragma once

// GeographicLib's geodesics on WGS-84 as the reference for the traffic code's destination routine.

#include <GeographicLib/Geodesic.hpp>
#include <numbers>

#include "platform/map/geometry.h"
#include "traffic/geodesy.h"

namespace oracle {

inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The destination, in true degrees, of the routine's input: start and bearing go in through the
// traffic code's angle factors, as the routine reads them. The longitude is unrolled, not brought
// back into [-180, 180].
inline platform::Coordinate destination(platform::Coordinate start, double distance,
                                        double bearingInRadians) {
    using GeographicLib::Geodesic;
    const double latitude = start.latitude * kDegreesToRadians * kDegreesPerRadian;
    const double longitude = start.longitude * kDegreesToRadians * kDegreesPerRadian;
    double lat2 = 0, lon2 = 0, azi2 = 0, s12 = 0, m12 = 0, M12 = 0, M21 = 0, S12 = 0;
    Geodesic::WGS84().GenDirect(latitude, longitude, bearingInRadians * kDegreesPerRadian, false,
                                distance,
                                Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::LONG_UNROLL,
                                lat2, lon2, azi2, s12, m12, M12, M21, S12);
    return {lat2, lon2};
}

// The routine's answer in true degrees: its output factor undone. (Applying the factor to the
// oracle's answer instead would compare the same thing, but the oracle's longitude is known only
// up to whole turns, and the scaling does not preserve whole turns.)
inline platform::Coordinate inTrueDegrees(platform::Coordinate routineAnswer) {
    return {routineAnswer.latitude / kRadiansToDegrees * kDegreesPerRadian,
            routineAnswer.longitude / kRadiansToDegrees * kDegreesPerRadian};
}

// Metres along the ellipsoid between two positions; longitudes may lie outside [-180, 180].
inline double metresBetween(platform::Coordinate a, platform::Coordinate b) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude,
                                             metres);
    return metres;
}

}  // namespace oracle

#pragma once

#include "platform/map/geometry.h"

// Angle factors of the traffic code. They are rounded and are not each other's inverse: their
// product is 0.9999987094739651, so a position that goes out to radians and back comes back scaled
// by it (about 7 m nearer the equator at latitude 51.5). Marker positions have always been
// computed with these values, so they are kept exactly as they are.
inline constexpr double kDegreesToRadians = 0.01745327;
inline constexpr double kRadiansToDegrees = 57.2957795;

// Vincenty's direct solution on the WGS-84 ellipsoid: the point reached from `start` after
// `distance` metres along the initial bearing `bearingInRadians` (clockwise from north). Zero and
// negative distances are allowed; a negative one goes backwards along the bearing. The result's
// longitude is not brought back into [-180, 180], so a destination across the 180th meridian fails
// Coordinate::isValid. Input that is not finite gives NaN in the result. Pure; any thread.
platform::Coordinate newLocationAtDistance(platform::Coordinate start, double distance,
                                           double bearingInRadians);

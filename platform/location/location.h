#pragma once

#include "platform/map/geometry.h"

namespace platform {

// One position that the device's location service delivers.
struct Location {
    Coordinate coordinate;
    double horizontalAccuracy = 0.0;  // metres, the radius of uncertainty
    double timestamp = 0.0;           // seconds since 1970, when the position was measured

    bool operator==(const Location&) const = default;
};

// Whether the user lets the program use the device's position.
enum class AuthorizationStatus {
    notDetermined = 0,  // not asked yet, or no answer yet
    restricted = 1,     // the user may not grant it
    denied = 2,         // the user refused
    authorized = 3,
};

// The desired accuracy that asks for the best the service offers.
inline constexpr double kLocationAccuracyBest = -1.0;

}  // namespace platform

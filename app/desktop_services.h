#pragma once

#include <optional>

#include "platform/map/geometry.h"

// Puts the desktop's services in place for the run, once the program's folders are fixed: the
// location service (a fixed position from the command line or the "ksFixedLocation" setting,
// else GeoClue) and the scheduler of the reminder notification.
void installDesktopServices(const std::optional<platform::Coordinate>& location);

// The user default that makes the device stand at one place ("51.5,-0.1").
inline constexpr const char* kFixedLocationKey = "ksFixedLocation";

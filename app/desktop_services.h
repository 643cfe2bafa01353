#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/map/geometry.h"

struct DesktopServiceOptions {
    // Where the device stands, from the command line; else the "ksFixedLocation" setting, else
    // the desktop's location service.
    std::optional<platform::Coordinate> location;
    // The folder the program keeps its data under (--home), for the reminder to start it again.
    std::optional<std::filesystem::path> home;
    std::string resourcesFolder;  // the program's sounds
    std::string reminderCommand;  // the reminder's delivery command
};

// Puts the desktop's services in place for the run, once the program's folders are fixed: the
// location service and the scheduler of the reminder notification.
void installDesktopServices(const DesktopServiceOptions& options);

// The user default that makes the device stand at one place ("51.5,-0.1").
inline constexpr const char* kFixedLocationKey = "ksFixedLocation";

#pragma once

#include <optional>
#include <string>

namespace platform {

// Facts about the device the program runs on. On Linux the machine's own facts come from
// uname(2); tests and the command line put others in their place (a slow phone model, a device
// without multitasking, a double-density screen).
struct DeviceFacts {
    std::string modelIdentifier;  // hardware model, e.g. "x86_64" here, "iPhone1,2" on a phone
    std::string systemName;       // e.g. "Linux"
    std::string systemVersion;    // e.g. "6.1.0-18-amd64"
    double screenScale = 1.0;     // pixels per point
    bool multitaskingSupported = true;

    static DeviceFacts ofThisMachine();
};

// The device facts the program sees: the override when one is in place, else the machine's own.
DeviceFacts currentDevice();

// Puts facts in place of the machine's own for the whole process; nullopt returns to them.
void overrideDevice(std::optional<DeviceFacts> facts);

}  // namespace platform

#pragma once

#include <functional>

#include "platform/location/location.h"

namespace platform {

// The device's location service, as the location managers use it: one provider serves the
// whole process (LocationManager::setProvider). Main thread only.
class LocationProvider {
public:
    using FixHandler = std::function<void(const Location&)>;

    virtual ~LocationProvider() = default;

    // Whether the device offers location services at all.
    virtual bool servicesEnabled() = 0;
    virtual AuthorizationStatus authorizationStatus() = 0;

    // Starts measuring, as accurately as `desiredAccuracy` asks (metres, or
    // kLocationAccuracyBest), and calls `deliver` on the main thread with each fix. While
    // running, a second start only changes the accuracy.
    virtual void startUpdates(double desiredAccuracy, FixHandler deliver) = 0;
    // Ends the measuring; a fix already handed to the main thread still arrives.
    virtual void stopUpdates() = 0;
};

}  // namespace platform

#pragma once

#include <memory>

#include "platform/location/location_provider.h"

namespace platform {

// A location service that tests script: whether it is on, what the user allowed, and which
// fixes arrive when, on the process clock. Made with std::make_shared. Main thread only.
class ScriptedLocationProvider final
    : public LocationProvider,
      public std::enable_shared_from_this<ScriptedLocationProvider> {
public:
    void setServicesEnabled(bool enabled) { enabled_ = enabled; }
    void setAuthorizationStatus(AuthorizationStatus status) { status_ = status; }

    bool servicesEnabled() override { return enabled_; }
    AuthorizationStatus authorizationStatus() override { return status_; }
    void startUpdates(double desiredAccuracy, FixHandler deliver) override;
    void stopUpdates() override { running_ = false; }

    bool isRunning() const { return running_; }
    int startCount() const { return startCount_; }
    double desiredAccuracy() const { return desiredAccuracy_; }

    // The service has measured `fix`: it is handed to the main thread now. Nothing while the
    // updates are stopped.
    void deliver(const Location& fix);
    // The same, `seconds` from now on the process clock.
    void deliverAfter(double seconds, const Location& fix);

private:
    bool enabled_ = true;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    bool running_ = false;
    int startCount_ = 0;
    double desiredAccuracy_ = 0;
    FixHandler deliver_;
};

}  // namespace platform

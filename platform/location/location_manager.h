#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/location/location.h"
#include "platform/location/location_provider.h"

namespace platform {

class LocationManager;

// Hears the fixes of a location manager, on the main thread.
class LocationManagerDelegate {
public:
    virtual void locationManagerDidUpdateToLocation(LocationManager& manager,
                                                    const Location& newLocation,
                                                    const std::optional<Location>& oldLocation) = 0;

protected:
    ~LocationManagerDelegate() = default;
};

// A client of the device's location service. Any number of managers may run at once; the
// process's provider measures while at least one of them is updating. Each fix goes to the
// managers that were updating when it arrived, so a fix already on its way reaches a manager
// whose updates stopped meanwhile. Made with std::make_shared. Main thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // The process's location service. Without one, location services are off.
    static void setProvider(std::shared_ptr<LocationProvider> provider);
    static const std::shared_ptr<LocationProvider>& provider();

    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    LocationManager() = default;
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    // Why the program asks, for the service to show when it asks the user. The desktop's
    // location service shows a text of its own, so this one is kept for the program's record.
    const std::string& purpose() const { return purpose_; }
    void setPurpose(std::string purpose) { purpose_ = std::move(purpose); }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }

    // The last fix this manager delivered.
    const std::optional<Location>& location() const { return location_; }

private:
    friend class LocationFixes;
    void deliver(const Location& fix);

    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kLocationAccuracyBest;
    std::string purpose_;
    bool updating_ = false;
    std::optional<Location> location_;
};

}  // namespace platform

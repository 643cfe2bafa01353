#pragma once

#include <memory>

#include "platform/location/location_manager.h"
#include "platform/map/map_view.h"

// Keeps a map view's user-location marker on the device's position while the view shows the
// user's location, with a location client of its own. Made with std::make_shared; main thread
// only.
class UserLocationFeed final : public platform::LocationManagerDelegate,
                               public std::enable_shared_from_this<UserLocationFeed> {
public:
    // Feeds `mapView` while it shows the user's location and location services are on; stops
    // for any other view or none.
    void follow(const std::shared_ptr<platform::MapView>& mapView);
    void stop();
    bool isFeeding() const { return manager_ != nullptr; }

    void locationManagerDidUpdateToLocation(platform::LocationManager& manager,
                                            const platform::Location& newLocation,
                                            const std::optional<platform::Location>&) override;

private:
    std::weak_ptr<platform::MapView> mapView_;
    std::shared_ptr<platform::LocationManager> manager_;
};

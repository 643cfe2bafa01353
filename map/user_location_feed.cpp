/*
 * Passes positions from a location client to the map's user-location marker; follow() may be
 * repeated, as a running client is kept and only the map is exchanged.
 */
#include "map/user_location_feed.h"

#include "platform/map/user_location.h"

void UserLocationFeed::follow(const std::shared_ptr<platform::MapView>& mapView) {
    if (!mapView || !mapView->showsUserLocation() ||
        !platform::LocationManager::locationServicesEnabled()) {
        stop();
        return;
    }
    mapView_ = mapView;
    if (manager_) return;
    manager_ = std::make_shared<platform::LocationManager>();
    // Needs an owning shared_ptr: without one this weak pointer is empty and no position arrives.
    manager_->setDelegate(weak_from_this());
    manager_->startUpdatingLocation();
}

void UserLocationFeed::stop() {
    if (manager_) manager_->stopUpdatingLocation();
    manager_.reset();
}

void UserLocationFeed::locationManagerDidUpdateToLocation(
    platform::LocationManager&, const platform::Location& newLocation,
    const std::optional<platform::Location>&) {
    // The map is held weakly, so a late position finds nothing to move.
    if (const auto mapView = mapView_.lock()) {
        mapView->userLocation()->setCoordinate(newLocation.coordinate);
    }
}

// The map screen's first region and first load: the home region, or the location service's
// fix, each followed 5 s later by a request for the visible area (the fast start).

#include "map/mapViewController.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/log.h"
#include "platform/ui/alert_view.h"
#include "settings/ksSettingsManager.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/ksTimeManager.h"

namespace {

constexpr double kFastStartDelay = 5.0;
constexpr double kFixSpan = 1.5;  // degrees, both ways

// Devices without multitasking start the live data here, once the first region is known.
void startLiveDataWithoutMultitasking() {
    if (ksSettingsManager::sharedInstance().isMultitaskingCapable()) return;
    ksLiveDataManager::sharedInstance().startTimer();
    ksTimeManager::sharedInstance().getAndSetOffset();
}

}  // namespace

void mapViewController::startFirstRegion() {
    if (ksSettingsManager::sharedInstance().isHomeLocationSet()) {
        startHomeRegion();
    } else {
        startLocationPath();
    }
}

void mapViewController::startHomeRegion() {
    if (mapView_) {
        mapView_->setRegion(ksSettingsManager::sharedInstance().getRegionForHomeLocation(), true);
    }
    startLiveDataWithoutMultitasking();
    scheduleFastStart();
}

void mapViewController::startLocationPath() {
    using platform::LocationManager;
    if (LocationManager::locationServicesEnabled()) {
        locationManager_ = std::make_shared<LocationManager>();
        locationManager_->setDelegate(
            std::static_pointer_cast<mapViewController>(shared_from_this()));
        locationManager_->setDesiredAccuracy(platform::kLocationAccuracyBest);
        locationManager_->setPurpose(
            platform::localized("To zoom to area where device is currently located"));
        locationManager_->startUpdatingLocation();
    } else {
        showEnableLocationServicesAlert();
    }
    // Refused or restricted: the same alert again, also when the client runs.
    const auto status = LocationManager::authorizationStatus();
    if (status != platform::AuthorizationStatus::authorized &&
        status != platform::AuthorizationStatus::notDetermined) {
        showEnableLocationServicesAlert();
    }
}

void mapViewController::showEnableLocationServicesAlert() {
    // Dismissing it has no further effect, so no one needs to hear the answer.
    const auto alert = std::make_shared<platform::AlertView>(
        platform::localized("Alert"), platform::localized("Please enable location services"),
        std::weak_ptr<platform::AlertViewDelegate>(), platform::localized("OK"),
        std::vector<std::string>{});
    alert->show();
}

void mapViewController::locationManagerDidUpdateToLocation(
    platform::LocationManager& manager, const platform::Location& newLocation,
    const std::optional<platform::Location>&) {
    const platform::Coordinate& at = newLocation.coordinate;
    // The ad network takes the position in single precision.
    adRequest_.location =
        platform::AdLocation{static_cast<float>(at.latitude), static_cast<float>(at.longitude),
                             static_cast<float>(newLocation.horizontalAccuracy)};
    if (adBanner_) {
        adBanner_->setRootViewController(weak_from_this());
        adBanner_->loadRequest(adRequest_);
    }
    if (!mapView_) return;
    platform::log("Map: centred on the device's position " + std::to_string(at.latitude) + ", " +
                  std::to_string(at.longitude) + "; the visible area is asked for in 5 s");
    mapView_->setCenterCoordinate(at, false);
    manager.stopUpdatingLocation();
    mapView_->setRegion({at, {kFixSpan, kFixSpan}}, false);
    startLiveDataWithoutMultitasking();
    scheduleFastStart();
}

void mapViewController::scheduleFastStart() {
    // The bounds are taken when it runs, so a region the user changed meanwhile counts; a screen
    // gone by then asks for nothing.
    platform::DispatchQueue::main()->after(kFastStartDelay, [screen = weak_from_this()] {
        const auto alive = screen.lock();
        if (!alive) return;
        const auto& mapView = static_cast<mapViewController&>(*alive).mapView_;
        if (!mapView) return;
        ksLiveDataManager::sharedInstance().updateLiveDataFromServerWithBounds(
            mapView->getCurrentMapBounds(true));
    });
}

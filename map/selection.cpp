// The map screen's answers about the selected aircraft: selection and deselection, the added
// marker views with the pending launch selection, and the launch flight's selection.

#include "map/QUILOverlayLineView.h"
#include "map/ksPlaneAnnotationView.h"
#include "map/mapViewController.h"
#include "platform/foundation/timer.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"
#include "traffic/ksFlightPathDataManager.h"
#include "traffic/ksLiveDataManager.h"

namespace {

constexpr double kTitleRefreshDelay = 1.0;
constexpr double kLaunchSpan = 1.0;

}  // namespace

void mapViewController::didSelectAnnotationView(platform::MapView&,
                                                platform::AnnotationView& view) {
    auto plane = std::dynamic_pointer_cast<QUILPlane>(view.annotation());
    if (!plane) return;
    plane->addUpdate();
    // Once, a second from now; the timer holds the record until then.
    platform::Timer::scheduled(kTitleRefreshDelay, false,
                               [plane](platform::Timer&) { plane->updateTitles(); });
    currentADSHEX_ = plane->adsHex();
    const auto& settings = ksSettingsManager::sharedInstance();
    if (settings.HistLine() == 1) {
        auto& tracks = ksFlightPathDataManager::sharedInstance();
        if (settings.MoveShips() != 0) {
            tracks.getPathFromServer(plane->adsHex());
        } else {
            tracks.getPathFromServer(plane->adsHex(), plane->report().mtime().longLongValue());
        }
    }
    selectedPlane_ = std::move(plane);
}

void mapViewController::didDeselectAnnotationView(platform::MapView&,
                                                  platform::AnnotationView& view) {
    const auto plane = std::dynamic_pointer_cast<QUILPlane>(view.annotation());
    if (!plane) return;
    plane->removeUpdate();
    currentADSHEX_.reset();
    // The track stays on the map, hidden, until the next one arrives.
    if (const auto track = flightPathLineView()) track->setHidden(true);
    selectedPlane_.reset();
}

void mapViewController::didAddAnnotationViews(
    platform::MapView&, const std::vector<std::shared_ptr<platform::AnnotationView>>&) {
    if (!mapView_) return;
    // Selecting below may not change the list being walked.
    const Annotations annotations = mapView_->annotations();
    for (const auto& annotation : annotations) {
        if (!dynamic_cast<QUILPlane*>(annotation.get())) continue;
        if (const auto marker = std::dynamic_pointer_cast<ksPlaneAnnotationView>(
                mapView_->viewForAnnotation(*annotation))) {
            marker->setNeedsDisplay();
        }
        if (selectPlane_ && selectPlane_ == annotation) {
            mapView_->selectAnnotation(std::exchange(selectPlane_, nullptr), false);
        }
    }
    if (!selectedPlane_) return;
    // A marker without a view, or one not on the map any more, has nothing to raise.
    const auto marker = mapView_->viewForAnnotation(*selectedPlane_);
    if (marker && marker->superview()) marker->superview()->bringSubviewToFront(marker.get());
}

void mapViewController::selectPlaneObject(std::shared_ptr<QUILPlane> plane) {
    if (mapView_) {
        mapView_->setRegion({plane->threadedCoordinate(), {kLaunchSpan, kLaunchSpan}}, false);
    }
    selectPlane_ = std::move(plane);
}

void mapViewController::launchDidProcess() {
    // The aircraft may have left the table since the notice; then there is nothing to select.
    if (auto plane = ksLiveDataManager::sharedInstance().getFlightnoObject()) {
        selectPlaneObject(std::move(plane));
    }
}

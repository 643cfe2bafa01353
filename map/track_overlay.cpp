// The track overlay on the visible map: each arrival of a track replaces it, and the map gets
// the track's renderer for it.

#include "map/QUILOverlayLine.h"
#include "map/QUILOverlayLineView.h"
#include "map/mapViewController.h"
#include "traffic/ksFlightPathDataManager.h"

void mapViewController::flightPathDidUpdate() {
    const auto& tracks = ksFlightPathDataManager::sharedInstance();
    auto points = tracks.getPathArray();
    auto heights = tracks.getHeightArray();
    if (flightPathLine_ && mapView_) mapView_->removeOverlay(flightPathLine_);
    flightPathLine_ = std::make_shared<QUILOverlayLine>(points, std::move(heights));
    // The map asks for the new overlay's renderer as it is added; it starts shown.
    if (mapView_) mapView_->addOverlay(flightPathLine_);
}

std::shared_ptr<platform::OverlayView> mapViewController::viewForOverlay(
    platform::MapView&, const std::shared_ptr<platform::Overlay>& overlay) {
    auto line = std::dynamic_pointer_cast<QUILOverlayLine>(overlay);
    if (!line) return nullptr;
    auto view = std::make_shared<QUILOverlayLineView>(std::move(line));
    flightPathLineView_ = view;
    return view;
}

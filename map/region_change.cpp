// The map screen's answer to region changes: the map counts as moving from the will-change call
// to the end of the did-change call; afterwards the screen stores new bounds and asks for fresh
// data when the centre has left the stored ones, moves the markers in view to their current
// positions, queues the ones out of view for removal and thins out crowded views.

#include "map/region_change.h"

#include <unordered_set>

#include "map/mapViewController.h"
#include "map/map_data_update.h"
#include "map/map_feed_limits.h"
#include "platform/foundation/dispatch.h"
#include "traffic/QUILPlane.h"

namespace {

constexpr size_t kBoundsCount = 4;
enum BoundsIndex : size_t { kNorth, kSouth, kEast, kWest };

}  // namespace

bool hasUsableBounds(const std::optional<ksLiveDataManager::Bounds>& bounds) {
    return bounds && bounds->size() >= kBoundsCount;
}

bool isOutsideBounds(platform::Coordinate centre, const ksLiveDataManager::Bounds& bounds) {
    const auto northWest = platform::mapPointForCoordinate({bounds[kNorth], bounds[kWest]});
    const auto southEast = platform::mapPointForCoordinate({bounds[kSouth], bounds[kEast]});
    const platform::MapRect box{northWest, {southEast.x - northWest.x, southEast.y - northWest.y}};
    return !box.contains(platform::mapPointForCoordinate(centre));
}

void mapViewController::regionWillChange(platform::MapView&, bool) {
    mapIsMoving_ = true;
}

void mapViewController::regionDidChange(platform::MapView&, bool) {
    if (mapView_) mapView_->updateZoomScale();
    // The rest of the work runs once this call has returned and the map no longer counts as
    // moving.
    platform::DispatchQueue::main()->async([screen = weak_from_this()] {
        if (const auto alive = screen.lock()) {
            static_cast<mapViewController&>(*alive).regionChangeWork();
        }
    });
    updatePlaneCountLabel();
    updatePlaneLocationsUsingThreadedCoord(false);
    mapIsMoving_ = false;
}

void mapViewController::regionChangeWork() {
    if (!mapView_) return;
    refreshBoundsForCentre();

    const auto inView = mapView_->annotationsInMapRect(mapView_->visibleMapRect());
    if (inView.size() < feedLimits().moveInViewBelow) {
        for (const auto& annotation : inView) {
            if (auto* plane = dynamic_cast<QUILPlane*>(annotation.get())) {
                moveToCurrentPosition(*plane);
            }
        }
    }
    queueOffScreenPlanes(inView);
    cullPlanesInMapRect(mapView_->visibleMapRect());
}

void mapViewController::refreshBoundsForCentre() {
    auto& liveData = ksLiveDataManager::sharedInstance();
    // The first region change after start only stores bounds; the fast start asks for data.
    if (!hasUsableBounds(liveData.mainBoundsArray())) {
        liveData.setMainBoundsArray(mapView_->getCurrentMapBounds(true));
        return;
    }
    if (!isOutsideBounds(mapView_->centerCoordinate(), *liveData.mainBoundsArray())) return;
    liveData.setMainBoundsArray(mapView_->getCurrentMapBounds(true));
    liveData.updateLiveDataFromServerWithCurrentBounds();
}

void mapViewController::queueOffScreenPlanes(const Annotations& inView) {
    std::unordered_set<const platform::Annotation*> shown;
    shown.reserve(inView.size());
    for (const auto& annotation : inView)
        shown.insert(annotation.get());
    std::vector<std::shared_ptr<QUILPlane>> offScreen;
    for (const auto& annotation : mapView_->annotations()) {
        if (shown.contains(annotation.get()) || annotation == selectedPlane_) continue;
        if (auto plane = std::dynamic_pointer_cast<QUILPlane>(annotation)) {
            offScreen.push_back(std::move(plane));
        }
    }
    mapView_->queueAnnotationsForRemoval(offScreen);
}

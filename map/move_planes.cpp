// The move step: once a second, while the map is still and shown with few aircraft in view, the
// aircraft near the view are set to where dead reckoning puts them now. On the visible map
// their markers glide there over the second (at once on a slow device); the backing map's
// records near the view that are not on the visible map move without animation.

#include "map/mapViewController.h"
#include "map/map_feed_geometry.h"
#include "platform/ui/view_animation.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"

namespace {

// Aircraft in view (at the last count) above which nothing moves.
constexpr int kMostInView = 100;
constexpr int kMostInViewOnASlowDevice = 50;
constexpr double kGlideSeconds = 1.0;
constexpr double kGlideDelay = 0.0;

void moveToTheEstimate(QUILPlane& plane) {
    plane.updateLocation(plane.estimateCoord());
}

}  // namespace

void mapViewController::movePlanes() {
    if (ksSettingsManager::sharedInstance().MoveShips() == 0) return;
    if (mapIsMoving_) return;
    if (!isVisible_) return;
    if (visiblePlaneCount_ > (slowDevice() ? kMostInViewOnASlowDevice : kMostInView)) return;
    if (!mapView_) return;

    const platform::MapRect near = nearArea(*mapView_);
    // Other annotations, the user's location among them, stay where they are.
    for (const auto& annotation : mapView_->annotationsInMapRect(near)) {
        auto* plane = dynamic_cast<QUILPlane*>(annotation.get());
        if (!plane) continue;
        if (slowDevice()) {
            moveToTheEstimate(*plane);
            continue;
        }
        platform::ViewAnimation::animate(kGlideSeconds, kGlideDelay,
                                         platform::kViewAnimationOptionAllowUserInteraction,
                                         [plane] { moveToTheEstimate(*plane); });
    }
    for (const auto& annotation : backingMapView_->annotationsInMapRect(near)) {
        auto* plane = dynamic_cast<QUILPlane*>(annotation.get());
        if (plane && !plane->addedAsAnnotation()) moveToTheEstimate(*plane);
    }
}

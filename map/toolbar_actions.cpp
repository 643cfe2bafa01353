// The map screen's toolbar buttons: settings, refresh, the extra toolbar's slide, the bookmarks
// screen and the bookmark it hands back.

#include "map/mapViewController.h"
#include "platform/foundation/log.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_animation.h"
#include "screens/PlaneSettingsTableView.h"
#include "screens/favouritesViewController.h"
#include "settings/ksSettingsManager.h"
#include "traffic/ksLiveDataManager.h"

namespace {

// The extra toolbar's tag: out of sight above the screen, or shown below the top toolbar.
constexpr int kSlideHidden = 0;
constexpr int kSlideShown = 1;

}  // namespace

void mapViewController::settingsPress() {
    auto settings = std::make_shared<PlaneSettingsTableView>();
    settings->setModalTransitionStyle(platform::ModalTransitionStyle::crossDissolve);
    presentViewController(settings, true);
}

// Devices that can multitask ask for an update directly, while the others go through startTimer().
void mapViewController::refreshPress() {
    if (ksSettingsManager::sharedInstance().isMultitaskingCapable()) {
        ksLiveDataManager::sharedInstance().updateLiveDataFromServer();
    } else {
        ksLiveDataManager::sharedInstance().startTimer();
    }
}

// The extra toolbar's own tag is the only record of whether it is out, so each tap reads it to
// choose the direction. A tag other than the two known ones makes the button do nothing.
void mapViewController::morePress() {
    if (!extraToolbar_) return;
    switch (extraToolbar_->tag()) {
        case kSlideHidden:
            showSlideView();
            break;
        case kSlideShown:
            hideSlideView();
            break;
        default:
            break;
    }
}

void mapViewController::showSlideView() {
    // With a top toolbar 44 high the bar's top lands at 43, so the two overlap by one point and no
    // gap shows between them.
    const double barHeight = topToolbar_ ? topToolbar_->frame().height() : 0.0;
    slideExtraToolbar(barHeight - 1, "up.png", kSlideShown);
}

void mapViewController::hideSlideView() {
    // Twice the top toolbar's height upwards: 44 gives -88, which takes a bar of up to 88 fully
    // off the top.
    const double barHeight = topToolbar_ ? topToolbar_->frame().height() : 0.0;
    slideExtraToolbar(-2 * barHeight, "down.png", kSlideHidden);
}

void mapViewController::slideExtraToolbar(double top, const char* image, int tag) {
    if (!extraToolbar_) return;
    platform::Rect frame = extraToolbar_->frame();
    frame.origin.y = top;
    // Only the vertical position changes. The block refers to the local frame, so it has to run
    // before this method returns.
    platform::ViewAnimation::animate(kSlideDuration, 0, 0, [&] { extraToolbar_->setFrame(frame); });
    if (moreButton_) moreButton_->setImage(platform::ImageCatalog::shared().imageNamed(image));
    // Set for both directions, so that the next morePress() goes the other way.
    extraToolbar_->setTag(tag);
}

void mapViewController::favPress() {
    auto favourites = std::make_shared<favouritesViewController>();
    // The bookmarks screen gets its object context and its delegate before it is presented. The
    // delegate is this screen, which takes the chosen bookmark.
    favourites->setManagedObjectContext(managedObjectContext_);
    favourites->setDelegate(std::static_pointer_cast<mapViewController>(shared_from_this()));
    auto navigation = platform::NavigationController::withRootViewController(favourites);
    navigation->setModalTransitionStyle(platform::ModalTransitionStyle::crossDissolve);
    presentViewController(navigation, true);
}

void mapViewController::closeVC() {
    dismissViewController(true);
}

// The bookmark's spans become the region's, so the map takes on its zoom as well as its place.
void mapViewController::zoomMap(const Event& event) {
    if (!mapView_) return;
    mapView_->setRegion({{event.lat(), event.lon()}, {event.latspan(), event.lonspan()}}, true);
    mapView_->setCenterCoordinate(mapView_->centerCoordinate(), false);
}

// Adding a bookmark of the region in view, under a name the user types.

#include "map/mapViewController.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/log.h"

void mapViewController::addPress() {
    using platform::localized;
    auto alert = std::make_shared<platform::AlertView>(
        localized("Location Bookmark"), localized("Name this location"),
        std::static_pointer_cast<mapViewController>(shared_from_this()), localized("Cancel"),
        std::vector<std::string>{localized("OK")});
    // The platform's alerts always have the text-input style, so the name comes through the
    // alert's answer.
    alert->setTag(kBookmarkAlertTag);
    alert->setAlertViewStyle(platform::AlertView::Style::plainTextInput);
    alert->show();
}

void mapViewController::alertView(platform::AlertView& alertView, int clickedButtonAtIndex) {
    constexpr int kOkButton = 1;
    if (alertView.tag() != kBookmarkAlertTag || clickedButtonAtIndex != kOkButton) return;
    addEventWithString(alertView.textFieldText());
}

void mapViewController::addEventWithString(const std::string& name) {
    if (!managedObjectContext_ || !mapView_) return;
    auto event = Event::insertInto(*managedObjectContext_);
    if (!event) return;
    const platform::Coordinate centre = mapView_->centerCoordinate();
    const platform::CoordinateSpan span = mapView_->region().span;
    event->setLat(centre.latitude);
    event->setLon(centre.longitude);
    event->setLatspan(span.latitudeDelta);
    event->setLonspan(span.longitudeDelta);
    event->setName(name);
    // A bookmark whose save fails stays in the store's context for its next save.
    if (const auto error = managedObjectContext_->save()) {
        platform::log("Bookmarks: could not save the new bookmark: " + error->localizedDescription);
    }
}

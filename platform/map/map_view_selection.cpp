#include "platform/map/annotation_layer.h"
#include "platform/map/map_view.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"

// The map view's selection: taps on annotation views, the selected annotation, and its callout.

namespace platform {
namespace {

// The callout keeps this far from the map's sides at its widest.
constexpr double kCalloutMargin = 10.0;

// The annotation view that `hit` belongs to, if any.
AnnotationView* annotationViewOf(View* hit) {
    for (View* view = hit; view; view = view->superview()) {
        if (auto* annotationView = dynamic_cast<AnnotationView*>(view)) return annotationView;
    }
    return nullptr;
}

}  // namespace

void MapView::tapped(GestureRecognizer& tap) {
    const Point point = tap.locationInView(this);
    // A tap on the callout keeps the selection; its accessory takes its own taps.
    if (callout_->superview() && callout_->frame().contains(point)) return;
    for (AnnotationLayer* layer : {userLocationLayer_.get(), annotationLayer_.get()}) {
        AnnotationView* view = annotationViewOf(layer->hitTest(point));
        if (!view || !view->annotation()) continue;
        selectAnnotation(view->annotation(), true);
        return;
    }
    if (selected_) deselectAnnotation(selected_, true);
}

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated) {
    if (!annotation || annotation == selected_) return;
    const bool onMap =
        annotation == userLocation_ ? isUserLocationOnMap() : index_.contains(annotation.get());
    if (!onMap) return;
    if (selected_) deselectAnnotation(selected_, animated);
    selected_ = annotation;
    // An annotation that has no view yet (out of view, or not laid out) gets one now.
    if (!viewForAnnotation(*annotation)) {
        setAnnotationViewsNeedLayout();
        layoutIfNeeded();
    }
    const auto view = viewForAnnotation(*annotation);
    if (!view) return;
    view->setSelected(true);
    if (view->superview() == annotationLayer_.get())
        annotationLayer_->bringSubviewToFront(view.get());
    showCallout(*view);
    if (auto listener = delegate_.lock()) listener->didSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool) {
    if (!annotation || annotation != selected_) return;
    const auto view = viewForAnnotation(*annotation);
    selected_.reset();
    callout_->removeFromSuperview();
    if (!view) return;
    view->setSelected(false);
    if (auto listener = delegate_.lock()) listener->didDeselectAnnotationView(*this, *view);
}

std::shared_ptr<CalloutView> MapView::calloutView() const {
    return callout_->superview() ? callout_ : nullptr;
}

void MapView::showCallout(AnnotationView& view) {
    const std::string title = selected_ ? selected_->title() : std::string();
    if (!view.canShowCallout() || title.empty()) {
        callout_->removeFromSuperview();
        return;
    }
    std::shared_ptr<View> accessory = view.rightCalloutAccessoryView();
    if (auto* button = dynamic_cast<Button*>(accessory.get())) {
        // The accessory reports to the delegate with the view it belongs to while it is shown.
        button->setAction(
            [map = weak_from_this(), shown = std::weak_ptr(std::static_pointer_cast<AnnotationView>(
                                         view.shared_from_this()))](Button& control) {
                const auto self = std::static_pointer_cast<MapView>(map.lock());
                const auto owner = shown.lock();
                const auto listener = self ? self->delegate() : nullptr;
                if (owner && listener && owner->isSelected()) {
                    listener->calloutAccessoryControlTapped(*self, *owner, control);
                }
            });
    }
    callout_->setContent(title, selected_->subtitle(), std::move(accessory),
                         bounds().size.width - 2 * kCalloutMargin);
    if (!callout_->superview()) calloutLayer_->addSubview(callout_);
    placeCallout();
}

void MapView::placeCallout() {
    if (!callout_->superview() || !selected_) return;
    const auto view = viewForAnnotation(*selected_);
    if (!view) return;
    const Rect frame = view->convertRectToView(view->bounds(), calloutLayer_.get());
    const Point offset = view->calloutOffset();
    callout_->pointAt({frame.midX() + offset.x, frame.minY() + offset.y});
}

}  // namespace platform

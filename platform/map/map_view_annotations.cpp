#include <algorithm>
#include <unordered_set>

#include "platform/map/map_view.h"
#include "platform/map/user_location.h"
#include "platform/ui/view_animation.h"

// The map view's annotations: the set in order, the spatial index beside it, and the user's
// location coming and going.

namespace platform {
namespace {

MapPoint mapPointOf(const Annotation& annotation) {
    return mapPointForCoordinate(annotation.coordinate());
}

}  // namespace

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation) {
    addAnnotations({std::move(annotation)});
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    bool added = false;
    for (const auto& annotation : annotations) {
        if (!annotation || annotation == userLocation_ || !putOnMap(annotation)) continue;
        annotation->addObserver(this);
        added = true;
    }
    if (added) setAnnotationViewsNeedLayout();
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
    removeAnnotations({annotation});
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    // The selected annotation's callout closes as it leaves; its view is still known here.
    if (selected_ && std::ranges::find(annotations, selected_) != annotations.end()) {
        deselectAnnotation(selected_, false);
    }
    std::unordered_set<const Annotation*> removed;
    for (const auto& annotation : annotations) {
        if (!annotation || annotation == userLocation_ || !index_.remove(annotation.get())) {
            continue;
        }
        annotation->removeObserver(this);
        stopGlide(*annotation);
        removed.insert(annotation.get());
    }
    if (removed.empty()) return;
    std::erase_if(annotations_,
                  [&](const auto& annotation) { return removed.contains(annotation.get()); });
    setAnnotationViewsNeedLayout();
}

std::vector<std::shared_ptr<Annotation>> MapView::annotationsInMapRect(const MapRect& rect) const {
    return index_.annotationsInRect(rect);
}

bool MapView::putOnMap(const std::shared_ptr<Annotation>& annotation) {
    if (!index_.insert(annotation, mapPointOf(*annotation))) return false;
    annotations_.push_back(annotation);
    return true;
}

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    updateUserLocationPresence();
}

bool MapView::isUserLocationOnMap() const {
    return index_.contains(userLocation_.get());
}

void MapView::updateUserLocationPresence() {
    const bool wanted = showsUserLocation_ && userLocation_->hasLocation();
    if (wanted == isUserLocationOnMap()) return;
    if (wanted) {
        putOnMap(userLocation_);
    } else {
        index_.remove(userLocation_.get());
        std::erase(annotations_, userLocation_);
    }
    setNeedsLayout();
}

void MapView::annotationCoordinateDidChange(Annotation& annotation) {
    if (&annotation == userLocation_.get()) {
        updateUserLocationPresence();
        if (isUserLocationOnMap()) index_.move(userLocation_.get(), mapPointOf(annotation));
        setNeedsLayout();
        return;
    }
    const auto held = index_.find(&annotation);
    if (!held) return;
    // From where it is shown, which is where it stood unless it is gliding already.
    const MapPoint from = shownMapPoint(annotation);
    const MapPoint to = mapPointOf(annotation);
    index_.move(&annotation, to);
    const ViewAnimation* animation = ViewAnimation::current();
    if (animation && window() && from != to) {
        startGlide(*animation, held->annotation, from, to);
    } else {
        stopGlide(annotation);
    }
    setAnnotationViewsNeedLayout();
}

void MapView::annotationTitlesDidChange(Annotation& annotation) {
    if (&annotation != selected_.get() || !callout_->superview()) return;
    if (const auto view = viewForAnnotation(annotation)) showCallout(*view);
}

}  // namespace platform

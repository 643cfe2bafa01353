#include <algorithm>
#include <cmath>

#include "platform/map/annotation_layer.h"
#include "platform/map/map_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

// The map view's annotation views: which annotations have views, where the views stand, their
// reuse, and the user location's marker.

namespace platform {

double MapView::displayScale() const {
    const Window* shownIn = window();
    return shownIn ? shownIn->scale() : Screen::scale();
}

void MapView::setAnnotationViewsNeedLayout() {
    annotationViewsNeedLayout_ = true;
    setNeedsLayout();
}

void MapView::layoutAnnotationViews() {
    const bool inWindow = window() != nullptr;
    const double margin = kAnnotationViewReach * framing_.mapPointsPerPoint;
    const MapRect area = baseVisibleMapRect().inset(-margin, -margin);
    AnnotationViews shown;
    std::vector<std::shared_ptr<AnnotationView>> added;
    std::vector<std::shared_ptr<AnnotationView>> joining;
    const auto show = [&](const std::shared_ptr<Annotation>& annotation) {
        if (annotation == userLocation_ || shown.contains(annotation.get())) return;
        shown.emplace(annotation.get(), annotationViewFor(annotation, inWindow, added, joining));
    };
    // Each copy of the world in view shows its annotations; so does each glide that is shown in
    // view, wherever it is going.
    for (const double offset : worldOffsetsMeeting(area)) {
        for (const auto& annotation :
             annotationsInMapRect({{area.minX() - offset, area.minY()}, area.size})) {
            show(annotation);
        }
    }
    for (const auto& [annotation, glide] : glides_) {
        const MapPoint at = glide.glide->shownPoint();
        for (const double offset : worldOffsetsMeeting(area)) {
            if (area.contains({at.x + offset, at.y})) show(glide.annotation);
        }
    }
    // The selected annotation keeps its view and its callout wherever the map is moved.
    if (selected_) show(selected_);

    // What is left of the last layout's views belongs to annotations no longer in view.
    for (auto& [annotation, left] : annotationViews_) {
        left.view->removeFromSuperview();
        if (left.fromDelegate) reusableAnnotationViews_.push_back(std::move(left.view));
    }
    annotationViews_ = std::move(shown);
    for (const auto& view : joining)
        annotationLayer_->addSubview(view);
    if (selected_) {
        if (const auto found = annotationViews_.find(selected_.get());
            found != annotationViews_.end()) {
            annotationLayer_->bringSubviewToFront(found->second.view.get());
        }
    }
    for (const auto& [annotation, entry] : annotationViews_)
        place(*entry.view, shownMapPoint(*annotation));

    if (added.empty()) return;
    if (auto listener = delegate_.lock()) listener->didAddAnnotationViews(*this, added);
}

MapView::ShownView MapView::annotationViewFor(
    const std::shared_ptr<Annotation>& annotation, bool inWindow,
    std::vector<std::shared_ptr<AnnotationView>>& added,
    std::vector<std::shared_ptr<AnnotationView>>& joining) {
    if (const auto kept = annotationViews_.find(annotation.get()); kept != annotationViews_.end()) {
        // A dot made outside a window gives way to the delegate's view once in one.
        if (kept->second.madeInWindow || !inWindow) {
            ShownView view = std::move(kept->second);
            annotationViews_.erase(kept);
            return view;
        }
    }
    ShownView made{nullptr, false, inWindow};
    if (inWindow) {
        if (auto listener = delegate_.lock()) {
            made.view = listener->viewForAnnotation(*this, annotation);
            made.fromDelegate = made.view != nullptr;
            if (made.view) added.push_back(made.view);
        }
    }
    if (!made.view) made.view = std::make_shared<DotAnnotationView>(annotation);
    joining.push_back(made.view);
    return made;
}

void MapView::place(AnnotationView& view, MapPoint point) const {
    const Point at = framing_.viewPoint(point, bounds().size);
    const Point offset = view.centerOffset();
    // The view's corner on a whole pixel, so that its drawing is laid down as it is, not
    // resampled (a fraction of a pixel off the point at most).
    const double scale = displayScale();
    const Size size = view.bounds().size;
    const auto onPixel = [scale](double corner) { return std::round(corner * scale) / scale; };
    const Point center{onPixel(at.x + offset.x - size.width / 2) + size.width / 2,
                       onPixel(at.y + offset.y - size.height / 2) + size.height / 2};
    if (view.center() != center) view.setCenter(center);
}

void MapView::placeUserLocation() {
    if (!isUserLocationOnMap()) {
        userLocationView_->removeFromSuperview();
        return;
    }
    if (userLocationView_->superview() != userLocationLayer_.get()) {
        userLocationLayer_->addSubview(userLocationView_);
    }
    place(*userLocationView_, mapPointForCoordinate(userLocation_->coordinate()));
}

bool MapView::takesTouches(const View& view) const {
    const auto* annotationView = dynamic_cast<const AnnotationView*>(&view);
    if (!annotationView || !annotationView->annotation()) return true;
    const auto glide = glides_.find(annotationView->annotation().get());
    return glide == glides_.end() || glide->second.glide->timing().allowsUserInteraction;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(
    std::string_view identifier) {
    const auto found = std::ranges::find_if(reusableAnnotationViews_, [&](const auto& view) {
        return view->reuseIdentifier() == identifier;
    });
    if (found == reusableAnnotationViews_.end()) return nullptr;
    auto view = std::move(*found);
    reusableAnnotationViews_.erase(found);
    view->prepareForReuse();
    return view;
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const Annotation& annotation) const {
    if (&annotation == userLocation_.get()) {
        return isUserLocationOnMap() ? userLocationView_ : nullptr;
    }
    const auto found = annotationViews_.find(&annotation);
    return found == annotationViews_.end() ? nullptr : found->second.view;
}

}  // namespace platform

/*
 * Paints the map from back to front in a single pass: base map, dots, annotation views, user's
 * location. Drawing also changes state: it settles which annotations have views, taking them from
 * the last drawing or from the delegate, and hands those no longer needed to the reuse pool. The
 * views are rendered into the map's own context at points worked out here. The delegate is asked
 * for views during the pass and told of the new ones at its end.
 */
#include <algorithm>
#include <numbers>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/map/map_view.h"
#include "platform/map/user_location.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

// Drawing the map view: the base map, the annotations over it (their views, or dots for those
// without one), the user's location on top.

namespace platform {
namespace {

constexpr double kUserLocationRingWidth = 2.0;
// How far past the edge an annotation may lie and still have its view show in part.
constexpr double kAnnotationViewReach = 50.0;

// Starts at the arc's first point, so that many discs can share one path with no line joining
// them. A disc of radius 4 around (10, 10) starts at (14, 10).
void addDisc(Path& path, Point center, double radius) {
    path.moveTo({center.x + radius, center.y});
    path.addArc(center, radius, 0.0, 2.0 * std::numbers::pi, true);
    path.closeSubpath();
}

void fillDisc(DrawingContext& context, Point center, double radius, Color color) {
    Path disc;
    addDisc(disc, center, radius);
    context.setFillColor(color);
    context.fillPath(disc);
}

}  // namespace

double MapView::displayScale() const {
    const Window* shownIn = window();
    return shownIn ? shownIn->scale() : Screen::scale();
}

void MapView::draw(DrawingContext& context, const Rect&) {
    const BaseMapViewport viewport{baseVisibleMapRect(), bounds().size, displayScale()};
    context.save();
    // The base map and the viewport count from the bounds' top-left corner.
    context.translate(bounds().minX(), bounds().minY());
    BaseMap::shared().draw(context, viewport, mapType_);
    drawAnnotations(context, viewport);
    if (isUserLocationOnMap()) drawUserLocation(context);
    context.restore();
}

void MapView::drawAnnotations(DrawingContext& context, const BaseMapViewport& viewport) {
    // Each copy of the world in view shows its annotations; a dot or a view just off the edge
    // shows in part.
    const bool showsViews = window() != nullptr;
    const double reach = showsViews ? kAnnotationViewReach : kAnnotationDotRadius;
    // The reach is in points and the area in map points. At half a point to the map point, a reach
    // of 50 widens the area by 100 on each side.
    const double margin = reach / viewport.xScale();
    const MapRect area = viewport.visibleRect.inset(-margin, -margin);
    Path dots;
    AnnotationViews shown;
    std::vector<std::shared_ptr<AnnotationView>> added;
    std::vector<std::pair<AnnotationView*, Point>> placed;
    for (const double offset : viewport.worldOffsets()) {
        // The index knows one world only, so the area is moved back by the copy's offset for the
        // search, and each point found is moved forward by it for drawing.
        const MapRect copy{{area.minX() - offset, area.minY()}, area.size};
        for (const auto& annotation : annotationsInMapRect(copy)) {
            if (annotation == userLocation_) continue;
            const MapPoint at = mapPointForCoordinate(annotation->coordinate());
            const Point point = viewport.viewPoint({at.x + offset, at.y});
            // Outside a window the delegate is not asked, and every annotation is a dot. The raw
            // pointers in `placed` stay good because `shown` owns the views until they are drawn.
            if (auto view = showsViews ? annotationViewFor(annotation, shown, added) : nullptr) {
                placed.emplace_back(view.get(), point);
            } else {
                addDisc(dots, point, kAnnotationDotRadius);
            }
        }
    }
    context.setFillColor(kAnnotationDotColor);
    context.fillPath(dots);
    // Views come after all the dots, so no dot covers a view. An annotation seen in two copies of
    // the world has its one view drawn twice.
    for (const auto& [view, point] : placed)
        drawAnnotationView(context, *view, point);

    // What is left of the last drawing's views belongs to annotations no longer in view.
    for (auto& [annotation, view] : annotationViews_)
        reusableAnnotationViews_.push_back(std::move(view));
    annotationViews_ = std::move(shown);
    if (added.empty()) return;
    // Told last, when annotationViews_ is already settled, so a listener that calls
    // viewForAnnotation finds the new views.
    if (auto listener = delegate_.lock()) listener->didAddAnnotationViews(*this, added);
}

std::shared_ptr<AnnotationView> MapView::annotationViewFor(
    const std::shared_ptr<Annotation>& annotation, AnnotationViews& shown,
    std::vector<std::shared_ptr<AnnotationView>>& added) {
    // Looked up first because a view taken for one copy of the world has already left
    // annotationViews_; without this the next copy would ask the delegate for another.
    if (const auto found = shown.find(annotation.get()); found != shown.end()) {
        return found->second;
    }
    std::shared_ptr<AnnotationView> view;
    if (const auto kept = annotationViews_.find(annotation.get()); kept != annotationViews_.end()) {
        view = std::move(kept->second);
        // Taken out, so that what remains after the pass is just the views to be reused.
        annotationViews_.erase(kept);
    } else if (auto listener = delegate_.lock()) {
        view = listener->viewForAnnotation(*this, annotation);
        if (view) added.push_back(view);
    }
    if (view) shown.emplace(annotation.get(), view);
    return view;
}

// Centres the view on the point, moved by its centerOffset. A 32 by 32 view with offset (0, -16)
// at (100, 100) has its corner at (84, 68). Its content is brought up to date before it is
// rendered.
void MapView::drawAnnotationView(DrawingContext& context, AnnotationView& view, Point at) const {
    view.displayIfNeeded(displayScale());
    const Size size = view.bounds().size;
    context.save();
    context.translate(at.x + view.centerOffset().x - size.width / 2.0,
                      at.y + view.centerOffset().y - size.height / 2.0);
    view.renderInContext(context);
    context.restore();
}

// Takes the first pooled view with this identifier out of the pool, so it cannot be handed out
// twice. Null means that none is waiting.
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
    const auto found = annotationViews_.find(&annotation);
    return found == annotationViews_.end() ? nullptr : found->second;
}

void MapView::drawUserLocation(DrawingContext& context) const {
    const Point at =
        framing_.viewPoint(mapPointForCoordinate(userLocation_->coordinate()), bounds().size);
    // The larger white disc goes first; the coloured one leaves 2 points of it showing as a ring.
    fillDisc(context, at, kUserLocationRadius + kUserLocationRingWidth, Color::whiteColor());
    fillDisc(context, at, kUserLocationRadius, kUserLocationColor);
}

}  // namespace platform

#include <numbers>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/map/map_view.h"
#include "platform/map/user_location.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

// Drawing the map view: the base map, the annotations over it, the user's location on top.

namespace platform {
namespace {

constexpr double kUserLocationRingWidth = 2.0;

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
    // Each copy of the world in view shows its annotations; a dot just off the edge shows in
    // part.
    const double margin = kAnnotationDotRadius / viewport.xScale();
    const MapRect area = viewport.visibleRect.inset(-margin, -margin);
    Path dots;
    for (const double offset : viewport.worldOffsets()) {
        const MapRect copy{{area.minX() - offset, area.minY()}, area.size};
        for (const auto& annotation : annotationsInMapRect(copy)) {
            if (annotation == userLocation_) continue;
            const MapPoint at = mapPointForCoordinate(annotation->coordinate());
            addDisc(dots, viewport.viewPoint({at.x + offset, at.y}), kAnnotationDotRadius);
        }
    }
    context.setFillColor(kAnnotationDotColor);
    context.fillPath(dots);
}

void MapView::drawUserLocation(DrawingContext& context) const {
    const Point at =
        framing_.viewPoint(mapPointForCoordinate(userLocation_->coordinate()), bounds().size);
    fillDisc(context, at, kUserLocationRadius + kUserLocationRingWidth, Color::whiteColor());
    fillDisc(context, at, kUserLocationRadius, kUserLocationColor);
}

}  // namespace platform

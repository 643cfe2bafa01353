/*
 * Draws the two built-in marker views as filled discs. Each constructor sizes the frame to just
 * hold its outermost disc, and draw centres its discs on the bounds, so the frame's radius and the
 * drawn radius must change together.
 */
#include "platform/map/default_annotation_views.h"

#include <numbers>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

Rect squareAround(double radius) {
    return {0.0, 0.0, 2.0 * radius, 2.0 * radius};
}

void fillDisc(DrawingContext& context, Point center, double radius, Color color) {
    Path disc;
    disc.moveTo({center.x + radius, center.y});
    disc.addArc(center, radius, 0.0, 2.0 * std::numbers::pi, true);
    disc.closeSubpath();
    context.setFillColor(color);
    context.fillPath(disc);
}

}  // namespace

DotAnnotationView::DotAnnotationView(std::shared_ptr<Annotation> annotation)
    : AnnotationView(std::move(annotation), {}) {
    setFrame(squareAround(kRadius));
}

void DotAnnotationView::draw(DrawingContext& context, const Rect&) {
    fillDisc(context, bounds().center(), kRadius, kColor);
}

UserLocationView::UserLocationView(std::shared_ptr<UserLocation> location)
    : AnnotationView(std::move(location), {}) {
    setFrame(squareAround(kRadius + kRingWidth));
}

void UserLocationView::draw(DrawingContext& context, const Rect&) {
    // The white disc of radius 8 goes down first and the blue one of radius 6 covers its middle,
    // leaving the ring 2 wide.
    fillDisc(context, bounds().center(), kRadius + kRingWidth, Color::whiteColor());
    fillDisc(context, bounds().center(), kRadius, kColor);
}

}  // namespace platform

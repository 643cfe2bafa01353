/*
 * Paints the button as three layers: a white disc, a smaller coloured disc that leaves the white
 * showing as a rim, and a chevron on top. Each layer covers part of the one before, so the order
 * matters. Button::draw() is replaced whole, so no title, image, bezel or fade is drawn.
 */
#include "platform/ui/detail_disclosure_button.h"

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRimWidth = 2.0;
constexpr double kChevronWidth = 3.0;

}  // namespace

DetailDisclosureButton::DetailDisclosureButton() : Button({{0, 0}, {kSize, kSize}}) {
    setBackgroundColor(Color::clearColor());
}

void DetailDisclosureButton::draw(DrawingContext& context, const Rect&) {
    const Point center{bounds().midX(), bounds().midY()};
    // 29 / 2 - 1 gives 13.5, a point short of the edge; the inner disc then has 11.5.
    const double radius = kSize / 2 - 1;
    Path disc;
    disc.addArc(center, radius, 0, 2 * kPi, true);
    context.setFillColor(Color::whiteColor());
    context.fillPath(disc);
    Path inner;
    inner.addArc(center, radius - kRimWidth, 0, 2 * kPi, true);
    // Grey marks the disabled state here, in place of the base class's fade.
    context.setFillColor(isEnabled() ? kColor : Color::gray(0.6));
    context.fillPath(inner);

    Path chevron;
    chevron.moveTo({center.x - 3, center.y - 6});
    chevron.lineTo({center.x + 3, center.y});
    chevron.lineTo({center.x - 3, center.y + 6});
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(kChevronWidth);
    context.setLineCap(LineCap::round);
    context.setLineJoin(LineJoin::round);
    context.strokePath(chevron);
}

}  // namespace platform

/*
 * Draws the two buttons a cell uses to delete its row: a round red badge with a white bar, and a
 * red button with a title. Each paints from back to front, so the order of the drawing calls
 * matters.
 */
#include "platform/ui/table_view_editing_controls.h"

#include <numbers>

#include "platform/foundation/localized.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

constexpr Color kDeleteRed = Color::rgba(0.85, 0.1, 0.1);
constexpr Color kDeleteRedDark = Color::rgba(0.6, 0.02, 0.02);
constexpr double kBadgeDiameter = 22.0;
constexpr double kConfirmationRadius = 6.0;

}  // namespace

DeleteControl::DeleteControl() : Button({{0, 0}, {kSide, kSide}}) {}

void DeleteControl::drawContent(DrawingContext& context, const Rect& rect) const {
    Path badge;
    // The line drawn along this edge is 2 wide and centred on it, so with a radius of 11 the white
    // ring covers 10 to 12 from the centre.
    badge.addArc(rect.center(), kBadgeDiameter / 2, 0, 2 * std::numbers::pi, true);
    context.setFillColor(kDeleteRed);
    context.fillPath(badge);
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(2.0);
    context.strokePath(badge);
    context.setFillColor(Color::whiteColor());
    context.fillRect({rect.midX() - 6, rect.midY() - 1.5, 12, 3});
}

DeleteConfirmationButton::DeleteConfirmationButton() : Button({{0, 0}, kSize}) {
    setTitle(localized("Delete"));
    setFont({"Helvetica-Bold", 13});
}

void DeleteConfirmationButton::drawContent(DrawingContext& context, const Rect& rect) const {
    // Half a unit of inset keeps the outer half of the 1-wide border inside the button's
    // rectangle.
    const Path bezel = Path::roundedRect(rect.insetBy(0.5, 0.5), kConfirmationRadius);
    context.fillPathWithLinearGradient(bezel, {rect.midX(), rect.minY()},
                                       {rect.midX(), rect.maxY()},
                                       {{0.0, kDeleteRed}, {1.0, kDeleteRedDark}});
    context.setStrokeColor(kDeleteRedDark);
    context.setLineWidth(1.0);
    context.strokePath(bezel);
    drawImageAndTitle(context, rect);
}

}  // namespace platform

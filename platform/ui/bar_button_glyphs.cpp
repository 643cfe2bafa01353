/*
 * Draws the toolbar pictures from shapes. glyphForSystemItem picks the drawing function for an
 * item, prepares a square canvas with white colours and the line width, and lets the function draw
 * on it. The coordinates in the functions are points in that 20 x 20 square, and the functions
 * rely on the colours and width being set beforehand.
 */
#include "platform/ui/bar_button_glyphs.h"

#include <numbers>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

constexpr double kSide = 20.0;
constexpr double kStroke = 2.0;

// Both bars are centred on (10, 10): 9 + 2 / 2 and 3 + 14 / 2 each give 10.
void drawAdd(DrawingContext& context) {
    context.fillRect({9, 3, 2, 14});
    context.fillRect({3, 9, 14, 2});
}

void drawRefresh(DrawingContext& context) {
    // Most of a circle, with an arrowhead at its open end.
    Path arc;
    // The arc ends at 1.5 pi, which is (10, 5), the radius of 6 away from the centre. The
    // arrowhead's base is centred on that point, so moving the arc means moving the head too.
    arc.addArc({10, 11}, 6, -std::numbers::pi / 3, 1.5 * std::numbers::pi, true);
    context.strokePath(arc);
    Path head;
    head.moveTo({10, 1});
    head.lineTo({14, 5});
    head.lineTo({10, 9});
    head.closeSubpath();
    context.fillPath(head);
}

void drawAction(DrawingContext& context) {
    // A tray with an arrow rising out of it.
    Path tray;
    // Left open on purpose: the gap between x 7 and x 13 is where the arrow's shaft passes.
    tray.moveTo({7, 8});
    tray.lineTo({3, 8});
    tray.lineTo({3, 18});
    tray.lineTo({17, 18});
    tray.lineTo({17, 8});
    tray.lineTo({13, 8});
    context.strokePath(tray);
    context.fillRect({9, 4, 2, 9});
    Path head;
    head.moveTo({10, 1});
    head.lineTo({14, 5});
    head.lineTo({6, 5});
    head.closeSubpath();
    context.fillPath(head);
}

void drawBookmarks(DrawingContext& context) {
    // An open book.
    context.strokeRect({3, 4, 7, 13});
    // Starts where the left page ends, at 3 + 7 = 10, so the two inner edges coincide as one
    // spine.
    context.strokeRect({10, 4, 7, 13});
}

void drawOrganize(DrawingContext& context) {
    // A folder.
    Path folder;
    folder.moveTo({2, 5});
    folder.lineTo({8, 5});
    folder.lineTo({10, 7});
    folder.lineTo({18, 7});
    folder.lineTo({18, 17});
    folder.lineTo({2, 17});
    folder.closeSubpath();
    context.strokePath(folder);
}

}  // namespace

std::optional<Image> glyphForSystemItem(BarButtonSystemItem item, double scale) {
    void (*draw)(DrawingContext&) = nullptr;
    switch (item) {
        case BarButtonSystemItem::add:
            draw = drawAdd;
            break;
        case BarButtonSystemItem::refresh:
            draw = drawRefresh;
            break;
        case BarButtonSystemItem::action:
            draw = drawAction;
            break;
        case BarButtonSystemItem::bookmarks:
            draw = drawBookmarks;
            break;
        case BarButtonSystemItem::organize:
            draw = drawOrganize;
            break;
        // Titles and spaces leave before a canvas is made. A new enumerator needs a case in this
        // switch, or `draw` would still be null when it is called below.
        case BarButtonSystemItem::done:
        case BarButtonSystemItem::cancel:
        case BarButtonSystemItem::edit:
        case BarButtonSystemItem::flexibleSpace:
        case BarButtonSystemItem::fixedSpace:
            return std::nullopt;
    }
    ImageCanvas canvas({kSide, kSide}, scale);
    auto& context = canvas.context();
    context.setFillColor(Color::whiteColor());
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(kStroke);
    draw(context);
    return canvas.takeImage();
}

}  // namespace platform

/*
 * Draws a button as a shaded panel whose colours all come from shadingFor(). The panel and border
 * colours are looked up at each drawing, while the title colour is handed to Button when the style
 * is set. Only drawContent() is replaced, so the base class still fades a disabled button.
 */
#include "platform/ui/gradient_button.h"

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

constexpr double kCornerRadius = 8.0;

struct Shading {
    Color top;
    Color bottom;
    Color border;
    Color title;
};

Shading shadingFor(GradientButton::Style style) {
    switch (style) {
        case GradientButton::Style::white:
            return {Color::gray(1.0), Color::gray(0.82), Color::gray(0.55), Color::gray(0.2)};
        case GradientButton::Style::standard:
            break;
    }
    // The standard style leaves the switch to arrive here, so every path returns a value.
    return {Color::gray(0.45), Color::gray(0.15), Color::gray(0.05), Color::whiteColor()};
}

}  // namespace

GradientButton::GradientButton(const Rect& frame) : Button(frame) {
    setTitleColor(shadingFor(style_).title);
}

void GradientButton::setStyle(Style style) {
    style_ = style;
    // This overwrites a title colour set by hand, so a custom one has to be set after the style.
    // It also asks for the redraw that shows the new panel.
    setTitleColor(shadingFor(style).title);
}

void GradientButton::drawContent(DrawingContext& context, const Rect& rect) const {
    const Shading shading = shadingFor(style_);
    const Path panel = Path::roundedRect(rect.insetBy(0.5, 0.5), kCornerRadius);
    // The shading runs down the vertical middle line, so each row has one shade across its width.
    context.fillPathWithLinearGradient(panel, {rect.midX(), rect.minY()},
                                       {rect.midX(), rect.maxY()},
                                       {{0.0, shading.top}, {1.0, shading.bottom}});
    context.setStrokeColor(shading.border);
    context.setLineWidth(1.0);
    context.strokePath(panel);
    drawImageAndTitle(context, rect);
}

}  // namespace platform

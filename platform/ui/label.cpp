/*
 * Draws text in a single colour, measured afresh at each draw. The setters store a value and ask
 * for a redraw, so a change shows at the next draw.
 */
#include "platform/ui/label.h"

#include <algorithm>

namespace platform {

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    // Setting the same text again costs no redraw.
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(TextStyle font) {
    layout_.style = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    layout_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    layout_.maxLines = lines;
    setNeedsDisplay();
}

void Label::draw(DrawingContext& context, const Rect& rect) {
    if (text_.empty()) return;
    // Measured at the label's width, as wrapping decides the height: text 16 high in a label of 40
    // starts 12 down.
    const Size size = measureText(text_, layout_, rect.width());
    // Text taller than the label starts at its top.
    const double top = rect.minY() + std::max(0.0, (rect.height() - size.height) / 2.0);
    drawText(context, text_, layout_, {rect.minX(), top, rect.width(), size.height}, textColor_);
}

}  // namespace platform

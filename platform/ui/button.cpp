/*
 * Keeps what a push button shows and does, and draws it. The setters for its look store a value
 * and ask for a redraw, so drawing works everything out afresh from the fields. Control passes
 * from draw(), which handles the disabled fade, to drawContent(), which paints the background, and
 * on to drawImageAndTitle(). A tap reaches the action through sendAction(), the same way a direct
 * call does.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/ui/tap_gesture_recognizer.h"

namespace platform {
namespace {

constexpr double kPadding = 8.0;
constexpr double kImageTitleGap = 4.0;
constexpr double kBezelRadius = 5.0;
constexpr double kDisabledAlpha = 0.4;

}  // namespace

Button::Button(const Rect& frame) : View(frame) {
    // The callback holds a plain pointer to the button, so it is good only while the button lives.
    tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { sendAction(); });
    addGestureRecognizer(tap_);
}

void Button::setTitle(std::string title) {
    title_ = std::move(title);
    setNeedsDisplay();
}

void Button::setTitleColor(Color color) {
    titleColor_ = color;
    setNeedsDisplay();
}

void Button::setFont(TextStyle font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void Button::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void Button::setBackgroundImage(std::optional<Image> image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void Button::setBordered(bool bordered) {
    bordered_ = bordered;
    setNeedsDisplay();
}

void Button::setBezelColor(Color color) {
    bezelColor_ = color;
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // The state is held twice: sendAction() tests enabled_, and the recogniser has its own switch.
    // Both have to change together.
    tap_->setEnabled(enabled);
    setNeedsDisplay();
}

void Button::sendAction() {
    if (!enabled_ || !action_) return;
    // A copy: the action may replace itself or end this button.
    const Action action = action_;
    action(*this);
}

Size Button::contentSize() const {
    Size content;
    if (image_) content = image_->size();
    if (!title_.empty()) {
        const Size text = measureText(title_, {font_});
        // The gap counts only when both parts are there. A 20 x 20 image with a 50 x 18 title
        // gives 20 + 50 + 4 = 74 wide and 20 high, and the padding below makes that 90 x 28.
        content.width += text.width + (image_ ? kImageTitleGap : 0.0);
        content.height = std::max(content.height, text.height);
    }
    return {content.width + 2 * kPadding, content.height + kPadding};
}

void Button::draw(DrawingContext& context, const Rect& rect) {
    // The layer fades the finished picture as one, so overlapping parts do not show through each
    // other. Begin and end must stay paired, which holds as long as enabled_ does not change in
    // between.
    if (!enabled_) context.beginTransparencyLayer();
    drawContent(context, rect);
    if (!enabled_) context.endTransparencyLayer(kDisabledAlpha);
}

void Button::drawContent(DrawingContext& context, const Rect& rect) const {
    if (backgroundImage_) {
        context.drawImage(*backgroundImage_, rect);
    } else if (bordered_) {
        // Half a point inwards, the one-point outline stays inside rect: for an edge at 0 the line
        // is centred on 0.5 and covers 0 to 1.
        const Path bezel = Path::roundedRect(rect.insetBy(0.5, 0.5), kBezelRadius);
        context.setFillColor(bezelColor_);
        context.fillPath(bezel);
        context.setStrokeColor(Color::gray(1.0, 0.5));
        context.setLineWidth(1.0);
        context.strokePath(bezel);
    }
    drawImageAndTitle(context, rect);
}

void Button::drawImageAndTitle(DrawingContext& context, const Rect& rect) const {
    const Size content = contentSize();
    // The padding is taken off again to centre the bare content. With the 90 wide example in a
    // rect from 0 to 200, x is 100 - 37 = 63, the title starts at 87 and ends at 137, leaving 63
    // on either side.
    double x = rect.midX() - (content.width - 2 * kPadding) / 2.0;
    if (image_) {
        const Size size = image_->size();
        context.drawImage(*image_, Point{x, rect.midY() - size.height / 2.0});
        x += size.width + kImageTitleGap;
    }
    if (!title_.empty()) {
        const Size text = measureText(title_, {font_});
        drawText(context, title_, {font_},
                 {x, rect.midY() - text.height / 2.0, rect.maxX() - x, text.height}, titleColor_);
    }
}

}  // namespace platform

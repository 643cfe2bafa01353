/*
 * Sizes and paints a map's callout bubble. setContent measures the texts, fixes the bounds and
 * places the accessory; draw later lays the texts out inside those bounds. Both reserve the same
 * padding and accessory width, so a change to one must be matched in the other. pointAt turns a
 * tip position into a centre using the current bounds, so it has to run again after each resize.
 */
#include "platform/map/callout_view.h"

#include <algorithm>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

TextLayout layoutOf(const TextStyle& style) {
    return {style, TextAlignment::left, 1};
}

// The box with its arrow, as one outline.
Path bubbleOutline(const Size& size) {
    const double bottom = CalloutView::kBodyHeight;
    const double radius = CalloutView::kCornerRadius;
    const double middle = size.width / 2;
    Path outline;
    // Starts where the top-left arc will end, then runs clockwise, so the bottom edge meets the
    // arrow's right side first.
    outline.moveTo({radius, 0});
    outline.addArcToPoint({size.width, 0}, {size.width, bottom}, radius);
    outline.addArcToPoint({size.width, bottom}, {0, bottom}, radius);
    outline.lineTo({middle + CalloutView::kArrowHalfWidth, bottom});
    outline.lineTo({middle, bottom + CalloutView::kArrowHeight});
    outline.lineTo({middle - CalloutView::kArrowHalfWidth, bottom});
    outline.addArcToPoint({0, bottom}, {0, 0}, radius);
    outline.addArcToPoint({0, 0}, {size.width, 0}, radius);
    outline.closeSubpath();
    return outline;
}

}  // namespace

CalloutView::CalloutView() {
    setBackgroundColor(Color::clearColor());
}

void CalloutView::setContent(std::string title, std::string subtitle,
                             std::shared_ptr<View> accessory, double maxWidth) {
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    // Passing the same view again leaves it in the hierarchy.
    if (accessory_ != accessory) {
        if (accessory_) accessory_->removeFromSuperview();
        accessory_ = std::move(accessory);
        if (accessory_) addSubview(accessory_);
    }
    // The accessory brings its own gap: 100 points of text beside a 29-point accessory need 100 +
    // 39 + 20 = 159.
    const double accessoryWidth = accessory_ ? accessory_->bounds().size.width + kPadding : 0.0;
    // The minimum is applied last, so it wins over a smaller maxWidth: 40 still gives 60.
    const double width =
        std::max(kMinimumWidth, std::min(maxWidth, textWidth() + accessoryWidth + 2 * kPadding));
    // Taken before the resize, so that the arrow stays on the same spot when the width changes.
    const Point tip{frame().midX(), frame().maxY()};
    setBounds({{0, 0}, {width, kBodyHeight + kArrowHeight}});
    pointAt(tip);
    if (accessory_) {
        const Size size = accessory_->bounds().size;
        accessory_->setFrame(
            {{width - kPadding - size.width, (kBodyHeight - size.height) / 2}, size});
    }
    setNeedsDisplay();
}

double CalloutView::textWidth() const {
    return std::max(
        measureText(title_, layoutOf(kTitleStyle)).width,
        subtitle_.empty() ? 0.0 : measureText(subtitle_, layoutOf(kSubtitleStyle)).width);
}

void CalloutView::pointAt(Point tip) {
    const Size size = bounds().size;
    // The tip is the middle of the bottom edge; at a height of 54 the centre lies 27 above it.
    setCenter({tip.x, tip.y - size.height / 2});
}

void CalloutView::draw(DrawingContext& context, const Rect&) {
    const Size size = bounds().size;
    const Path outline = bubbleOutline(size);
    context.setFillColor(kFillColor);
    context.fillPath(outline);
    context.setStrokeColor(kBorderColor);
    context.setLineWidth(1.0);
    context.strokePath(outline);

    const double accessoryWidth = accessory_ ? accessory_->bounds().size.width + kPadding : 0.0;
    // Clamped because a wide accessory can use up a bubble held to maxWidth.
    const double textRoom = std::max(0.0, size.width - 2 * kPadding - accessoryWidth);
    const double titleHeight = measureText(title_, layoutOf(kTitleStyle)).height;
    if (subtitle_.empty()) {
        drawText(context, title_, layoutOf(kTitleStyle),
                 {{kPadding, (kBodyHeight - titleHeight) / 2}, {textRoom, titleHeight}},
                 kTitleColor);
        return;
    }
    const double subtitleHeight = measureText(subtitle_, layoutOf(kSubtitleStyle)).height;
    // The two lines are centred as one block: heights 18 and 14 leave 6 above, and the subtitle
    // starts at 24.
    const double top = (kBodyHeight - titleHeight - subtitleHeight) / 2;
    drawText(context, title_, layoutOf(kTitleStyle), {{kPadding, top}, {textRoom, titleHeight}},
             kTitleColor);
    drawText(context, subtitle_, layoutOf(kSubtitleStyle),
             {{kPadding, top + titleHeight}, {textRoom, subtitleHeight}}, kSubtitleColor);
}

}  // namespace platform

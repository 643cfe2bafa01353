/*
 * Draws a row of equally wide titled segments and turns taps into selections. The tap recognizer
 * feeds tapped(), which works out the segment from the x coordinate, stores it through
 * setSelectedSegmentIndex() and calls the action; draw() reads the stored index. Both take their
 * widths from segmentFrame(), so hits and drawing agree.
 */
#include "platform/ui/segmented_control.h"

#include <cmath>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/graphics/text.h"
#include "platform/ui/tap_gesture_recognizer.h"

namespace platform {
namespace {

constexpr Color kTint = Color::rgba(0.2, 0.4, 0.8, 1.0);
const TextLayout kTitleLayout{{"Helvetica", 11}, TextAlignment::center, 1};

}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame)
    : View(frame), titles_(std::move(titles)) {
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        [this](GestureRecognizer& tap) { tapped(tap.locationInView(this)); }));
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentFrame(int index) const {
    // The max() keeps the division defined when there are no titles.
    const double width = bounds().width() / std::max(1, numberOfSegments());
    return {index * width, 0, width, bounds().height()};
}

void SegmentedControl::tapped(Point point) {
    if (numberOfSegments() == 0 || bounds().width() <= 0) return;
    // With 3 segments in a width of 150, x 120 gives 120 / 50 = 2.4, so index 2; the right edge,
    // 150, gives 3 and is clamped to 2.
    const int index = std::clamp(static_cast<int>(std::floor(point.x / segmentFrame(0).width())), 0,
                                 numberOfSegments() - 1);
    if (index == selected_) return;
    setSelectedSegmentIndex(index);
    if (action_) action_(*this);
}

void SegmentedControl::draw(DrawingContext& context, const Rect&) {
    // The half-point inset keeps a 1-point line centred on this path within the bounds.
    const Path outline = Path::roundedRect(bounds().insetBy(0.5, 0.5), 5);
    context.setFillColor(Color::whiteColor());
    context.fillPath(outline);
    for (int index = 0; index < numberOfSegments(); ++index) {
        const Rect segment = segmentFrame(index);
        const bool selected = index == selected_;
        if (selected) {
            context.setFillColor(kTint);
            context.fillRect(segment);
        } else if (index > 0) {
            context.setFillColor(kTint);
            context.fillRect({segment.minX(), 0, 1, segment.height()});
        }
        const double lineTop = segment.midY() - 8;
        drawText(context, titles_[static_cast<size_t>(index)], kTitleLayout,
                 {segment.minX() + 2, lineTop, segment.width() - 4, 16},
                 selected ? Color::whiteColor() : kTint);
    }
    // Stroked last, so the segments' fills do not cover the border.
    context.setStrokeColor(kTint);
    context.setLineWidth(1.0);
    context.strokePath(outline);
}

}  // namespace platform

/*
 * Keeps one on/off value, flips it on a tap and draws it as a track with a round knob. A tap goes
 * through setOn() before the action is called, so the action reads the new value.
 */
#include "platform/ui/switch_control.h"

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/ui/tap_gesture_recognizer.h"

namespace platform {
namespace {

constexpr Color kOnColor = Color::rgba(0.3, 0.75, 0.35, 1.0);
constexpr Color kOffColor = Color::gray(0.8);
constexpr double kInset = 2.0;

}  // namespace

Switch::Switch(Point origin) : View({origin, kSize}) {
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) {
        setOn(!on_, true);
        if (action_) action_(*this);
    }));
}

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::draw(DrawingContext& context, const Rect&) {
    const Rect track = bounds();
    context.setFillColor(on_ ? kOnColor : kOffColor);
    context.fillPath(Path::roundedRect(track, track.height() / 2));
    const double knob = track.height() - 2 * kInset;
    // At 79 x 27 the knob is 27 - 4 = 23 wide; its left edge is at 2 when off and at 79 - 2 - 23 =
    // 54 when on.
    const double x = on_ ? track.maxX() - kInset - knob : track.minX() + kInset;
    context.setFillColor(Color::whiteColor());
    context.fillPath(Path::roundedRect({x, track.minY() + kInset, knob, knob}, knob / 2));
}

}  // namespace platform

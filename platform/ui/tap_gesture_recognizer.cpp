/*
 * Tells a tap from a drag by the finger's straight-line distance from its first point.
 */
#include "platform/ui/tap_gesture_recognizer.h"

#include <cmath>

namespace platform {

void TapGestureRecognizer::touchBegan(Point point) {
    start_ = point;
}

void TapGestureRecognizer::touchMoved(Point point) {
    if (std::hypot(point.x - start_.x, point.y - start_.y) > kAllowableMovement) {
        setState(State::failed);
    }
}

void TapGestureRecognizer::touchEnded(Point point) {
    // Checked again because the lift may lie further out than the last move reported.
    if (std::hypot(point.x - start_.x, point.y - start_.y) > kAllowableMovement) {
        setState(State::failed);
        return;
    }
    setLocation(point);
    setState(State::ended);
}

}  // namespace platform

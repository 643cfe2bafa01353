/*
 * Turns a touch's moves into a drag measured from a movable starting point: the translation is the
 * current point less start_, so setting it shifts start_ and leaves the finger's location alone.
 */
#include "platform/ui/pan_gesture_recognizer.h"

#include <cmath>

namespace platform {

Point PanGestureRecognizer::translation() const {
    return {current_.x - start_.x, current_.y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point translation) {
    // With the finger at x = 50, setting a translation of 0 moves start_.x to 50, and a move to 58
    // then reads as 8.
    start_ = {current_.x - translation.x, current_.y - translation.y};
}

void PanGestureRecognizer::touchBegan(Point point) {
    start_ = point;
    current_ = point;
}

void PanGestureRecognizer::touchMoved(Point point) {
    current_ = point;
    setLocation(point);
    if (state() != State::possible) {
        setState(State::changed);
    } else if (std::hypot(point.x - start_.x, point.y - start_.y) > kMinimumMovement) {
        setState(State::began);
    }
}

void PanGestureRecognizer::touchEnded(Point point) {
    if (state() == State::possible) {
        setState(State::failed);
        return;
    }
    current_ = point;
    setLocation(point);
    setState(State::ended);
}

}  // namespace platform

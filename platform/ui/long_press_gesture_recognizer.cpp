/*
 * Recognises a held finger by setting a one-shot timer against the touch: touchBegan starts it,
 * and pressLasted begins the gesture unless a lift or too long a move has failed it first. After
 * that, moves report changes and the lift ends it.
 */
#include "platform/ui/long_press_gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/timer.h"

namespace platform {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    stopTracking();
}

void LongPressGestureRecognizer::touchBegan(Point point) {
    start_ = point;
    setLocation(point);
    // The timer's callback holds the recogniser weakly, so a pending press does not keep it alive
    // and does nothing once it is gone.
    std::weak_ptr<GestureRecognizer> weakSelf = weak_from_this();
    timer_ = Timer::scheduled(minimumPressDuration_, false, [weakSelf](Timer&) {
        if (auto self = weakSelf.lock())
            static_cast<LongPressGestureRecognizer&>(*self).pressLasted();
    });
}

void LongPressGestureRecognizer::pressLasted() {
    timer_.reset();
    if (state() == State::possible) setState(State::began);
}

void LongPressGestureRecognizer::touchMoved(Point point) {
    setLocation(point);
    if (state() != State::possible) {
        setState(State::changed);
    } else if (std::hypot(point.x - start_.x, point.y - start_.y) > allowableMovement_) {
        setState(State::failed);
    }
}

void LongPressGestureRecognizer::touchEnded(Point point) {
    if (state() == State::possible) {
        setState(State::failed);
        return;
    }
    setLocation(point);
    setState(State::ended);
}

void LongPressGestureRecognizer::stopTracking() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace platform

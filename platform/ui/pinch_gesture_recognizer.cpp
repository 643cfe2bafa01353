/*
 * Runs a whole pinch in one call, setting each scale before the state change that lets the action
 * read it.
 */
#include "platform/ui/pinch_gesture_recognizer.h"

namespace platform {

void PinchGestureRecognizer::pinch(Point windowPoint, double scale) {
    setLocation(windowPoint);
    scale_ = 1.0;
    setState(State::began);
    scale_ = scale;
    setState(State::changed);
    setState(State::ended);
    setState(State::possible);
    scale_ = 1.0;
}

}  // namespace platform

/*
 * Holds the state changes that recognisers share, with setState() as the place where failing,
 * claiming the touch and calling the action are decided.
 */
#include "platform/ui/gesture_recognizer.h"

#include "platform/ui/touch_session.h"
#include "platform/ui/view.h"

namespace platform {

GestureRecognizer::GestureRecognizer(Action action) : action_(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() = default;

Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

void GestureRecognizer::touchCancelled() {
    setState(state_ == State::possible ? State::failed : State::cancelled);
}

void GestureRecognizer::setState(State state) {
    const State previous = state_;
    // Stored before the action runs, so that the action reads the new state.
    state_ = state;
    if (state == State::failed) {
        stopTracking();
        return;
    }
    if (state == State::possible) return;
    // The action may drop the last other reference to this recogniser.
    auto keepAlive = shared_from_this();
    // Only the first step out of possible claims the touch, and it does so before the action is
    // called.
    if (previous == State::possible && session_ &&
        (state == State::began || state == State::ended)) {
        session_->claim(*this);
    }
    if (action_) action_(*this);
}

}  // namespace platform

/*
 * Passes one touch to the gesture recognisers of the view it lands on and of that view's
 * superviews. began() gathers them, deliver() hands each step to those still following, and
 * finish() resets them after the lift or a cancel.
 */
#include "platform/ui/touch_session.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

namespace platform {
namespace {

using State = GestureRecognizer::State;

bool isFollowing(const GestureRecognizer& recognizer) {
    const State state = recognizer.state();
    return state == State::possible || state == State::began || state == State::changed;
}

}  // namespace

template <typename Step>
void TouchSession::deliver(Step step) {
    // A step may make others fail, so each one's state is looked at just before its turn.
    const auto recognizers = following_;
    // Loops over a copy, so a step may change following_. Should a step end the session, finish()
    // has cleared session_, and the rest are skipped.
    for (const auto& recognizer : recognizers) {
        if (recognizer->session_ == this && isFollowing(*recognizer)) step(*recognizer);
    }
}

void TouchSession::began(Point point) {
    // A touch that begins before the last one ended cancels it, so no recogniser keeps its old
    // state.
    if (touching_) cancelled();
    touching_ = true;
    for (View* view = root_.hitTest(point); view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (!recognizer->isEnabled()) continue;
            recognizer->session_ = this;
            recognizer->state_ = State::possible;
            recognizer->setLocation(point);
            following_.push_back(recognizer);
        }
    }
    // Only after the whole chain is gathered, so a claim during this step reaches the superviews'
    // recognisers too.
    deliver([&](GestureRecognizer& r) { r.touchBegan(point); });
}

void TouchSession::moved(Point point) {
    if (!touching_) return;
    deliver([&](GestureRecognizer& r) { r.touchMoved(point); });
}

void TouchSession::ended(Point point) {
    if (!touching_) return;
    deliver([&](GestureRecognizer& r) { r.touchEnded(point); });
    finish();
}

void TouchSession::cancelled() {
    if (!touching_) return;
    deliver([](GestureRecognizer& r) { r.touchCancelled(); });
    finish();
}

void TouchSession::claim(GestureRecognizer& winner) {
    for (const auto& recognizer : following_) {
        // Recognisers that have already begun are left to carry on.
        if (recognizer.get() == &winner || recognizer->state() != State::possible) continue;
        recognizer->setState(State::failed);
    }
}

void TouchSession::finish() {
    for (const auto& recognizer : following_) {
        recognizer->stopTracking();
        recognizer->session_ = nullptr;
        recognizer->state_ = State::possible;
    }
    following_.clear();
    touching_ = false;
}

}  // namespace platform

#pragma once

#include <memory>

#include "platform/ui/gesture_recognizer.h"

namespace platform {

class Timer;

// A finger held down: begins once it has stayed within allowableMovement() points of where it
// touched down for minimumPressDuration() seconds of the process clock, then changes as it moves
// and ends when it lifts. Lifting or moving further before then fails it.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

protected:
    void touchBegan(Point point) override;
    void touchMoved(Point point) override;
    void touchEnded(Point point) override;
    void stopTracking() override;

private:
    void pressLasted();

    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10.0;
    Point start_;
    std::shared_ptr<Timer> timer_;
};

}  // namespace platform

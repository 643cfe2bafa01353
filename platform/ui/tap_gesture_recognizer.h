#pragma once

#include "platform/ui/gesture_recognizer.h"

namespace platform {

// A single tap: recognised when the finger lifts no further than kAllowableMovement points from
// where it touched down; moving further fails it.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10.0;
    using GestureRecognizer::GestureRecognizer;

protected:
    void touchBegan(Point point) override;
    void touchMoved(Point point) override;
    void touchEnded(Point point) override;

private:
    Point start_;
};

}  // namespace platform

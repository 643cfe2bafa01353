#pragma once

#include "platform/ui/gesture_recognizer.h"

namespace platform {

// A pinch. The mouse's wheel stands for the two fingers: each pinch arrives whole at a point with
// its scale (above 1 spreads, below 1 pinches), and the action sees it begin, change to that
// scale and end.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    // The scale of the pinch in progress: the distance between the fingers relative to the
    // distance when it began.
    double scale() const { return scale_; }

private:
    friend class Window;
    void pinch(Point windowPoint, double scale);

    double scale_ = 1.0;
};

}  // namespace platform

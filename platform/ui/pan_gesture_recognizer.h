#pragma once

#include "platform/ui/gesture_recognizer.h"

namespace platform {

// A drag: begins once the finger has moved more than kMinimumMovement points, changes with every
// move after that and ends when the finger lifts. Lifting before it began fails it.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumMovement = 10.0;
    using GestureRecognizer::GestureRecognizer;

    // How far the finger has moved since the touch began, or since the last setTranslation; in
    // points, the same in every view (views are not scaled).
    Point translation() const;
    void setTranslation(Point translation);

protected:
    void touchBegan(Point point) override;
    void touchMoved(Point point) override;
    void touchEnded(Point point) override;

private:
    Point start_;
    Point current_;
};

}  // namespace platform

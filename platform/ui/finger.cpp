/*
 * Plays a touch into a window as a press, moves and a lift, keeping the last point in at_ because
 * lift() is given none.
 */
#include "platform/ui/finger.h"

#include "platform/ui/window.h"

namespace platform {

void Finger::press(Point point) {
    at_ = point;
    window_.touchBegan(point);
}

void Finger::moveTo(Point point) {
    at_ = point;
    window_.touchMoved(point);
}

void Finger::lift() {
    window_.touchEnded(at_);
}

void Finger::tap(Point point) {
    press(point);
    lift();
}

void Finger::drag(Point from, Point to, int steps) {
    press(from);
    // Starts at 1 because the press already covered `from`; the last step has f = 1, which is
    // `to`. With no steps, the touch lifts where it was pressed.
    for (int i = 1; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    lift();
}

void Finger::longPress(Point point, double seconds, const std::function<void(double)>& wait) {
    press(point);
    wait(seconds);
    lift();
}

void Finger::pinch(Point point, double scale) {
    window_.pinch(point, scale);
}

}  // namespace platform

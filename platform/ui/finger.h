#pragma once

#include <functional>

#include "platform/graphics/geometry.h"

namespace platform {

class Window;

// Touches made up in code, sent to the window the same way the desktop window sends the mouse:
// for tests, and for scripted demonstrations. Points are in window coordinates.
class Finger {
public:
    explicit Finger(Window& window) : window_(window) {}

    void press(Point point);
    void moveTo(Point point);
    void lift();

    void tap(Point point);
    // Presses at `from`, moves to `to` in `steps` equal moves, and lifts there.
    void drag(Point from, Point to, int steps = 10);
    // Presses, lets `wait` move the clock on by `seconds` (a test's loop driver), and lifts.
    void longPress(Point point, double seconds, const std::function<void(double)>& wait);
    void pinch(Point point, double scale);

private:
    Window& window_;
    Point at_;
};

}  // namespace platform

#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/geometry.h"

namespace platform {

class TouchSession;
class View;

// Turns the touches on its view into a gesture and calls its action at each step, as the phone's
// gesture recognisers do. A touch that starts on a view is followed by the recognisers of that
// view and of every view above it, nearest first; the first one to recognise takes the touch and
// the others fail. Made with std::make_shared and attached with View::addGestureRecognizer.
// Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    State state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setAction(Action action) { action_ = std::move(action); }

    // Where the gesture is (the touch now; for a tap, where it was lifted) in `view`'s
    // coordinates; nullptr stands for the window's.
    Point locationInView(const View* view) const;

protected:
    // The touch, in window coordinates.
    virtual void touchBegan(Point) {}
    virtual void touchMoved(Point) {}
    virtual void touchEnded(Point) {}
    // The touch was taken away: a gesture in progress is cancelled, a waiting one fails.
    virtual void touchCancelled();
    // The recogniser no longer follows the touch; it lets go of what it holds.
    virtual void stopTracking() {}

    // Moves to `state`. Each step but possible and failed calls the action; beginning or ending
    // straight from possible takes the touch from the other recognisers.
    void setState(State state);
    void setLocation(Point windowPoint) { location_ = windowPoint; }

private:
    friend class TouchSession;
    friend class View;

    Action action_;
    View* view_ = nullptr;
    TouchSession* session_ = nullptr;
    State state_ = State::possible;
    bool enabled_ = true;
    Point location_;
};

}  // namespace platform

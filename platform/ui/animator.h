#pragma once

#include <memory>
#include <vector>

#include "platform/ui/view_animation.h"

namespace platform {

class Timer;

// One change shown gradually: a subclass shows the thing that changes (a marker's place on a
// map, say) at a fraction of the way from where it was shown to its new state. Made inside the
// block of a view animation, whose timing and completion it takes; handed to the animator,
// which shows it until it ends. Main thread only.
class Animation {
public:
    explicit Animation(const ViewAnimation& animation);
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    const AnimationTiming& timing() const { return timing_; }
    bool hasEnded() const { return ended_; }

protected:
    // Shows the change `progress` of the way (0 to 1, eased). Called before every frame is drawn
    // while the animation runs, and once more with 1 as it runs to its end.
    virtual void show(double progress) = 0;
    // Called once as the animator ends it: at its end, or stopped early.
    virtual void didEnd(bool /*finished*/) {}

private:
    friend class Animator;
    // Tells the view animation this change has ended; once only.
    void end(bool finished);
    void finish(bool finished);

    AnimationTiming timing_;
    std::shared_ptr<ViewAnimation::Completions> completions_;
    bool ended_ = false;
};

// Shows the running animations. While any runs, a frame timer on the main run loop shows each
// one as it stands at the tick (so that the window asks for a frame) and ends those whose time
// is up; with none running there is no timer, and nothing asks for frames. A window also has
// the animations shown as they stand just before it draws a frame. Main thread only.
class Animator {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    static Animator& shared();

    // Runs the animation, showing it at once as it stands now.
    void add(std::shared_ptr<Animation> animation);
    // Ends a running animation where it stands: it is not shown again, and its view animation
    // counts it as not finished. Nothing happens for one that is not running.
    void stop(const Animation& animation);

    // Shows every running animation as it stands at `now` on the process clock.
    void showFrame(double now);

    bool isAnimating() const { return !running_.empty(); }

private:
    Animator() = default;
    void tick();

    std::vector<std::shared_ptr<Animation>> running_;
    std::shared_ptr<Timer> frameTimer_;
};

}  // namespace platform

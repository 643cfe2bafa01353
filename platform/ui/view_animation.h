#pragma once

#include <functional>
#include <memory>

namespace platform {

// The options of a view animation, numbered as on the phone. Without the user-interaction
// option the things an animation moves take no touches until it ends; with it they do. Every
// animation runs on the default timing curve, ease in and ease out.
using ViewAnimationOptions = unsigned;
inline constexpr ViewAnimationOptions kViewAnimationOptionAllowUserInteraction = 2;

// The default timing curve: the fraction of a change shown after the fraction `t` of its
// duration, on the cubic Bezier curve from (0, 0) to (1, 1) with control points (0.42, 0) and
// (0.58, 1). Slow at both ends, symmetric about (0.5, 0.5); `t` outside [0, 1] is clamped.
double easeInEaseOut(double t);

// When an animation runs, in seconds on the process clock.
struct AnimationTiming {
    double begin = 0.0;
    double duration = 0.0;
    bool allowsUserInteraction = false;

    double end() const { return begin + duration; }
    // The eased fraction of the change shown at `now`: 0 until the animation begins, 1 from its
    // end on.
    double progressAt(double now) const;
};

// View animations, as on the phone. animate() runs its block at once; the changes the block
// makes to things that can animate are shown gradually from where those things stand on screen
// to their new state, the other changes take effect at once. What can animate: the coordinate
// of an annotation on a map view in a window (its view glides there in map space), and the frame
// (or centre) and the alpha of a view in a window (a frame shown at another size than the view's
// stretches its drawing).
//
// The change itself is made at once, so everything that reads it (an annotation's coordinate,
// the annotations in a map rect) sees the new state; only the showing lags. A new animated
// change of the same thing takes over from where it is shown; a change without animation puts
// it there at once. Main thread only.
class ViewAnimation {
public:
    using Completion = std::function<void(bool finished)>;

    // Animates what `animations` changes over `duration` seconds, beginning `delay` seconds from
    // now. `completion` runs on the main queue once every change it animated has ended: with
    // true when all of them ran to their end, false when another change of the same thing cut
    // one short. When the block animated nothing, it runs on the main queue with true.
    static void animate(double duration, double delay, ViewAnimationOptions options,
                        const std::function<void()>& animations, Completion completion = {});

    // The animation whose block is running, the innermost when blocks nest; nullptr outside
    // every block.
    static const ViewAnimation* current();

    const AnimationTiming& timing() const { return timing_; }

    // What an animation's changes report back to it as they end.
    class Completions;
    const std::shared_ptr<Completions>& completions() const { return completions_; }

private:
    ViewAnimation(AnimationTiming timing, Completion completion);

    AnimationTiming timing_;
    std::shared_ptr<Completions> completions_;
};

}  // namespace platform

/*
 * Keeps a view's real frame and alpha apart from the shown ones, which come from an animation
 * object while one is held. A change first drops the running animation, then starts another only
 * inside an animation block, in a window and when the shown value differs.
 */
#include <utility>

#include "platform/ui/view.h"
#include "platform/ui/view_property_animation.h"

// A view's frame and alpha as shown: on their way to a new value inside a view animation.

namespace platform {

Rect View::presentationFrame() const {
    return frameAnimation_ ? frameAnimation_->shownFrame() : frame();
}

double View::presentationAlpha() const {
    return alphaAnimation_ ? alphaAnimation_->shownAlpha() : alpha_;
}

// shownBefore must be read before the old animation is stopped here, as presentationFrame() then
// returns the new frame. With x shown at 50 on its way from 0 to 100, an animated change to 200
// runs from 50.
void View::frameChanged(const Rect& shownBefore) {
    stopAnimation(frameAnimation_);
    const ViewAnimation* animation = ViewAnimation::current();
    if (!animation || !window() || shownBefore == frame()) return;
    frameAnimation_ =
        std::make_shared<ViewPropertyAnimation>(*animation, *this, shownBefore, frame());
    Animator::shared().add(frameAnimation_);
}

void View::alphaChanged(double shownBefore) {
    stopAnimation(alphaAnimation_);
    const ViewAnimation* animation = ViewAnimation::current();
    if (!animation || !window() || shownBefore == alpha_) return;
    alphaAnimation_ =
        std::make_shared<ViewPropertyAnimation>(*animation, *this, shownBefore, alpha_);
    Animator::shared().add(alphaAnimation_);
}

void View::stopAnimation(std::shared_ptr<ViewPropertyAnimation>& running) {
    if (!running) return;
    const auto stopped = std::exchange(running, nullptr);
    // Detached before the stop, so that a didEnd() cannot reach the view; the local pointer keeps
    // the object alive meanwhile.
    stopped->detach();
    Animator::shared().stop(*stopped);
}

void View::propertyAnimationEnded(const ViewPropertyAnimation& animation) {
    if (frameAnimation_.get() == &animation) frameAnimation_.reset();
    if (alphaAnimation_.get() == &animation) alphaAnimation_.reset();
    setNeedsFrame();
}

bool View::isAnimatingWithoutTouches() const {
    const auto blocks = [](const std::shared_ptr<ViewPropertyAnimation>& running) {
        return running && !running->timing().allowsUserInteraction;
    };
    return blocks(frameAnimation_) || blocks(alphaAnimation_);
}

}  // namespace platform

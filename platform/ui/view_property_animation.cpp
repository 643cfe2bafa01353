/*
 * Computes the shown frame or alpha from the clock whenever it is asked, storing no current value.
 * show() therefore ignores its progress and only requests a frame, during which the view reads the
 * value.
 */
#include "platform/ui/view_property_animation.h"

#include "platform/foundation/clock.h"
#include "platform/ui/view.h"

namespace platform {
namespace {

// For example, from 100 to 300 at progress 0.25 gives 150.
double between(double from, double to, double progress) {
    return from + (to - from) * progress;
}

}  // namespace

ViewPropertyAnimation::ViewPropertyAnimation(const ViewAnimation& animation, View& view,
                                             const Rect& fromFrame, const Rect& toFrame)
    : Animation(animation),
      view_(&view),
      fromFrame_(fromFrame),
      toFrame_(toFrame),
      fromAlpha_(0.0),
      toAlpha_(0.0) {}

// The base constructor counts this change towards the block's completion; the frames stay at their
// defaults, so only shownAlpha() is meaningful here.
ViewPropertyAnimation::ViewPropertyAnimation(const ViewAnimation& animation, View& view,
                                             double fromAlpha, double toAlpha)
    : Animation(animation), view_(&view), fromAlpha_(fromAlpha), toAlpha_(toAlpha) {}

Rect ViewPropertyAnimation::shownFrame() const {
    // Read once, so that all four values belong to the same moment.
    const double progress = timing().progressAt(clock().now());
    return {between(fromFrame_.minX(), toFrame_.minX(), progress),
            between(fromFrame_.minY(), toFrame_.minY(), progress),
            between(fromFrame_.width(), toFrame_.width(), progress),
            between(fromFrame_.height(), toFrame_.height(), progress)};
}

double ViewPropertyAnimation::shownAlpha() const {
    return between(fromAlpha_, toAlpha_, timing().progressAt(clock().now()));
}

void ViewPropertyAnimation::show(double) {
    if (view_) view_->setNeedsFrame();
}

void ViewPropertyAnimation::didEnd(bool) {
    // The view finds which animation ended by this object's address, and may release its reference
    // during the call.
    if (view_) view_->propertyAnimationEnded(*this);
}

}  // namespace platform

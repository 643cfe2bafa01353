#pragma once

#include "platform/graphics/geometry.h"
#include "platform/ui/animator.h"

namespace platform {

class View;

// A view's frame or alpha shown on its way from where it was shown to its new value, inside a
// view animation. The view holds it while it runs and reads from it what to show at the moment
// it asks, on the process clock; the view tells it when the view goes, after which it asks for
// no more frames. Main thread only.
class ViewPropertyAnimation final : public Animation {
public:
    ViewPropertyAnimation(const ViewAnimation& animation, View& view, const Rect& fromFrame,
                          const Rect& toFrame);
    ViewPropertyAnimation(const ViewAnimation& animation, View& view, double fromAlpha,
                          double toAlpha);

    Rect shownFrame() const;
    double shownAlpha() const;
    void detach() { view_ = nullptr; }

protected:
    void show(double progress) override;
    void didEnd(bool finished) override;

private:
    View* view_;
    const Rect fromFrame_;
    const Rect toFrame_;
    const double fromAlpha_;
    const double toAlpha_;
};

}  // namespace platform

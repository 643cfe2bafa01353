#include "platform/ui/view_animation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/ui/animator.h"

namespace platform {
namespace {

// The curve's control points; its ends are (0, 0) and (1, 1).
constexpr double kControlX1 = 0.42;
constexpr double kControlX2 = 0.58;

// One coordinate of the cubic Bezier curve at parameter s, with ends 0 and 1 and inner control
// values c1 and c2.
double bezier(double s, double c1, double c2) {
    const double r = 1.0 - s;
    return 3.0 * r * r * s * c1 + 3.0 * r * s * s * c2 + s * s * s;
}

// The parameter at which the curve's x is `x`: x grows with s, so halving the interval finds it
// (to well below a millionth in 40 steps).
double parameterForX(double x) {
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2.0;
        (bezier(middle, kControlX1, kControlX2) < x ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

// The blocks running now, innermost last.
std::vector<const ViewAnimation*>& openAnimations() {
    static std::vector<const ViewAnimation*> open;
    return open;
}

}  // namespace

double easeInEaseOut(double t) {
    if (!(t > 0.0)) return 0.0;
    if (t >= 1.0) return 1.0;
    return bezier(parameterForX(t), 0.0, 1.0);
}

double AnimationTiming::progressAt(double now) const {
    if (now >= end()) return 1.0;
    if (now <= begin) return 0.0;
    return easeInEaseOut((now - begin) / duration);
}

// Counts the changes of one animation still running, and reports once the block has returned
// and the last of them has ended.
class ViewAnimation::Completions {
public:
    explicit Completions(Completion completion) : completion_(std::move(completion)) {}

    void changeBegan() { ++running_; }
    void changeEnded(bool finished) {
        --running_;
        allFinished_ = allFinished_ && finished;
        reportIfDone();
    }
    void blockReturned() {
        blockOpen_ = false;
        reportIfDone();
    }

private:
    void reportIfDone() {
        if (blockOpen_ || running_ > 0 || !completion_) return;
        DispatchQueue::main()->async([completion = std::move(completion_),
                                      finished = allFinished_] { completion(finished); });
        completion_ = nullptr;
    }

    Completion completion_;
    int running_ = 0;
    bool allFinished_ = true;
    bool blockOpen_ = true;
};

ViewAnimation::ViewAnimation(AnimationTiming timing, Completion completion)
    : timing_(timing), completions_(std::make_shared<Completions>(std::move(completion))) {}

void ViewAnimation::animate(double duration, double delay, ViewAnimationOptions options,
                            const std::function<void()>& animations, Completion completion) {
    const AnimationTiming timing{
        clock().now() + std::max(0.0, delay),
        std::max(0.0, duration),
        (options & kViewAnimationOptionAllowUserInteraction) != 0,
    };
    const ViewAnimation animation(timing, std::move(completion));
    openAnimations().push_back(&animation);
    if (animations) animations();
    openAnimations().pop_back();
    animation.completions_->blockReturned();
}

const ViewAnimation* ViewAnimation::current() {
    const auto& open = openAnimations();
    return open.empty() ? nullptr : open.back();
}

Animation::Animation(const ViewAnimation& animation)
    : timing_(animation.timing()), completions_(animation.completions()) {
    completions_->changeBegan();
}

Animation::~Animation() {
    end(false);
}

void Animation::end(bool finished) {
    if (ended_) return;
    ended_ = true;
    completions_->changeEnded(finished);
}

void Animation::finish(bool finished) {
    if (ended_) return;
    end(finished);
    didEnd(finished);
}

}  // namespace platform

#include "platform/ui/animator.h"

#include <algorithm>

#include "platform/foundation/clock.h"
#include "platform/foundation/timer.h"

namespace platform {

Animator& Animator::shared() {
    // Never destroyed, so that nothing ends an animation as the process exits.
    static auto* const animator = new Animator;
    return *animator;
}

void Animator::add(std::shared_ptr<Animation> animation) {
    if (!animation || animation->hasEnded()) return;
    animation->show(animation->timing().progressAt(clock().now()));
    running_.push_back(std::move(animation));
    // A loop reset in a test invalidates the timer along with every other.
    if (!frameTimer_ || !frameTimer_->isValid()) {
        frameTimer_ = Timer::scheduled(kFrameInterval, true, [this](Timer&) { tick(); });
    }
}

void Animator::stop(const Animation& animation) {
    const auto found = std::ranges::find_if(
        running_, [&](const auto& candidate) { return candidate.get() == &animation; });
    if (found == running_.end()) return;
    const std::shared_ptr<Animation> stopped = std::move(*found);
    running_.erase(found);
    stopped->finish(false);
}

void Animator::showFrame(double now) {
    for (const auto& animation : running_)
        animation->show(animation->timing().progressAt(now));
}

void Animator::tick() {
    const double now = clock().now();
    // Taken out first: showing or ending one may start or stop others.
    std::vector<std::shared_ptr<Animation>> ended;
    std::erase_if(running_, [&](const auto& animation) {
        if (now < animation->timing().end()) return false;
        ended.push_back(animation);
        return true;
    });
    showFrame(now);
    for (const auto& animation : ended) {
        animation->show(1.0);
        animation->finish(true);
    }
    if (running_.empty() && frameTimer_) {
        frameTimer_->invalidate();
        frameTimer_.reset();
    }
}

}  // namespace platform

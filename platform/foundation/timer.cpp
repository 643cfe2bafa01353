#include "platform/foundation/timer.h"

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"

namespace platform {
namespace {

// As with the phone platform's timers, a repeating interval has a small positive floor.
constexpr double kMinimumRepeatInterval = 0.0001;

}  // namespace

Timer::Timer(double interval, bool repeats, Handler handler, double fireDate)
    : interval_(repeats ? std::max(interval, kMinimumRepeatInterval) : interval),
      repeats_(repeats),
      handler_(std::move(handler)),
      fireDate_(fireDate) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Handler handler) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(handler),
                                         clock().now() + std::max(interval, 0.0));
    RunLoop::main().addTimer(timer);
    return timer;
}

void Timer::invalidate() {
    valid_.store(false);
}

void Timer::fire() {
    if (!isValid()) return;
    if (!repeats_) valid_.store(false);
    // The handler may invalidate the timer or drop its owner's last reference to it.
    auto keepAlive = shared_from_this();
    handler_(*this);
    if (!repeats_ || !isValid()) return;
    // The next firing is on the interval grid after now: missed firings coalesce.
    const double now = clock().now();
    double next = fireDate_ + interval_;
    if (next <= now) next = fireDate_ + interval_ * (std::floor((now - fireDate_) / interval_) + 1);
    fireDate_ = next;
    RunLoop::main().addTimer(std::move(keepAlive));
}

}  // namespace platform

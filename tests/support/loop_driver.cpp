/*
 * Puts a manual clock in place of the process clock and steps the main run loop on it, so that
 * timers fire because time is moved and not because a test waits. The loop and the clock setting
 * are shared by the whole process, and both the constructor and the destructor reset them, so the
 * lifetimes of two drivers must not overlap.
 */
#include "tests/support/loop_driver.h"

#include <chrono>

#include "platform/foundation/run_loop.h"

namespace kxtest {

using platform::RunLoop;

LoopDriver::LoopDriver(double start) : clock_(start) {
    RunLoop::main().reset();
    platform::setClock(&clock_);
}

LoopDriver::~LoopDriver() {
    // Work still queued runs while the manual clock is in place. The clock setting is cleared
    // last, but before clock_ is destroyed, so no pointer to it is left behind.
    runUntilIdle();
    RunLoop::main().reset();
    platform::setClock(nullptr);
}

void LoopDriver::runUntilIdle() {
    RunLoop::main().runUntilIdle();
}

void LoopDriver::advance(double seconds) {
    const double target = clock_.now() + seconds;
    runUntilIdle();
    // The next date is asked for again each round, since a timer that fires may schedule another.
    // With timers due after 3 and 7 seconds, advance(10) stops at 3, at 7 and finally at 10.
    for (auto next = RunLoop::main().nextTimerDate(); next && *next <= target;
         next = RunLoop::main().nextTimerDate()) {
        // An overdue timer has a date in the past, and the clock must not go back to it.
        if (*next > clock_.now()) clock_.set(*next);
        runUntilIdle();
    }
    clock_.set(target);
    runUntilIdle();
}

bool LoopDriver::runUntil(const std::function<bool()>& done, double realSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    RunLoop::main().runUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
    return done();
}

}  // namespace kxtest

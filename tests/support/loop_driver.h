#pragma once

#include <functional>

#include "platform/foundation/clock.h"

namespace kxtest {

// Owns a manual process clock and drives the main run loop on it: advance() fires what falls due
// in order of fire date, runUntilIdle() drains the queues. Leaves a clean loop behind.
class LoopDriver {
public:
    static constexpr double kStart = 1'700'000'000.0;

    explicit LoopDriver(double start = kStart);
    ~LoopDriver();
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;

    platform::ManualClock& clock() { return clock_; }
    double now() const { return clock_.now(); }

    // Runs queued work, due timers and what background work hands back until all is quiet.
    void runUntilIdle();

    // Moves the clock forward by `seconds`, stopping at each timer's fire date on the way to run
    // what is due then, and drains the queues at the end.
    void advance(double seconds);

    // Runs the loop until `done` holds or `realSeconds` of real time have passed (for work that
    // waits on real input and output, such as a loopback server). Returns done().
    bool runUntil(const std::function<bool()>& done, double realSeconds = 10.0);

private:
    platform::ManualClock clock_;
};

}  // namespace kxtest

#pragma once

#include <atomic>

namespace platform {

// Wall time in seconds since 1970, with fraction. All of the program's time comes from the
// process clock, so tests can replace it with a manual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class RealClock final : public Clock {
public:
    double now() const override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start) : now_(start) {}
    double now() const override { return now_.load(); }
    void set(double seconds) { now_.store(seconds); }
    void advance(double seconds) { now_.store(now_.load() + seconds); }

private:
    std::atomic<double> now_;
};

// The process clock: the real clock unless a test has installed another one.
Clock& clock();

// Installs `replacement` as the process clock; nullptr restores the real clock. The caller keeps
// the replacement alive while it is installed.
void setClock(Clock* replacement);

}  // namespace platform

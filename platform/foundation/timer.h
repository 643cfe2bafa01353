#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

// A timer on the main run loop. It first fires one interval after it is scheduled; a repeating
// timer then fires every interval, and firings missed while the loop was busy coalesce into one.
// A one-shot timer is invalid once it has fired. Invalidation is idempotent, and an invalidated
// timer never fires again, even when its firing is already due or queued. Used on the main thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Handler = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Handler handler);

    void invalidate();
    bool isValid() const { return valid_.load(); }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }

    Timer(double interval, bool repeats, Handler handler, double fireDate);

private:
    friend class RunLoop;
    // Runs the handler if the timer is still valid, then schedules the next firing.
    void fire();

    const double interval_;
    const bool repeats_;
    Handler handler_;
    double fireDate_;  // main thread only
    std::atomic<bool> valid_{true};
};

}  // namespace platform

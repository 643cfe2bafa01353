/*
 * Runs tasks one at a time from a FIFO that any thread may fill, and sleeps when there is nothing
 * to do. performNext() moves due timers into the FIFO and runs the front task; the run methods
 * repeat it and call waitForWork() in between. mutex_ is released before a task runs, so a task
 * can post, stop the loop or nest another one. A loop reads wakeups_ before it looks for work and
 * hands that count to the wait, so a post that lands in between ends the wait at once.
 */
#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/background_work.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/timer.h"

namespace platform {

RunLoop::RunLoop() : thread_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
    // Never destroyed: work may still be posted while the process exits.
    static RunLoop* const loop = new RunLoop();
    return *loop;
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ++wakeups_;
    }
    wakeup_.notify_all();
}

void RunLoop::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakeups_;
    }
    wakeup_.notify_all();
}

void RunLoop::addTimer(std::shared_ptr<Timer> timer) {
    {
        std::lock_guard lock(mutex_);
        timers_.push_back(std::move(timer));
        ++wakeups_;
    }
    wakeup_.notify_all();
}

std::optional<double> RunLoop::nextTimerDate() const {
    std::lock_guard lock(mutex_);
    std::optional<double> earliest;
    for (const auto& timer : timers_) {
        if (timer->isValid() && (!earliest || timer->fireDate() < *earliest)) {
            earliest = timer->fireDate();
        }
    }
    return earliest;
}

bool RunLoop::performNext() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(timers_, [](const auto& timer) { return !timer->isValid(); });
        // Due timers join the FIFO in the order of their fire dates.
        const double now = clock().now();
        std::vector<std::shared_ptr<Timer>> due;
        // A due timer leaves timers_ as it is queued, so it is not queued again on the next step;
        // to fire again it has to be added again.
        std::erase_if(timers_, [&](const auto& timer) {
            if (timer->fireDate() > now) return false;
            due.push_back(timer);
            return true;
        });
        // Stable, so timers with equal fire dates keep the order in which they were collected.
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a->fireDate() < b->fireDate();
        });
        for (auto& timer : due)
            tasks_.push_back([timer] { timer->fire(); });
        if (tasks_.empty()) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    task();
    return true;
}

uint64_t RunLoop::wakeups() const {
    std::lock_guard lock(mutex_);
    return wakeups_;
}

void RunLoop::waitForWork(uint64_t seen, bool untilNextTimer) {
    // Read before the lock is taken, because nextTimerDate() locks mutex_ itself.
    std::optional<double> nextTimer = untilNextTimer ? nextTimerDate() : std::nullopt;
    std::unique_lock lock(mutex_);
    const auto woken = [&] { return wakeups_ != seen || !tasks_.empty(); };
    double wait = 1.0;  // a condition set by another thread without a wake is seen this late
    // An overdue timer gives no wait at all; one due in 5 seconds gives a wait of 1, after which
    // the caller's loop looks again.
    if (nextTimer) wait = std::clamp(*nextTimer - clock().now(), 0.0, 1.0);
    wakeup_.wait_for(lock, std::chrono::duration<double>(wait), woken);
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // Clears an earlier request, so a stop() made before run() has no effect. The flag stays
        // set when the loop leaves, so one stop() also ends the run() calls around a nested one.
        stopRequested_ = false;
    }
    runUntil([this] {
        std::lock_guard lock(mutex_);
        return stopRequested_;
    });
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        ++wakeups_;
    }
    wakeup_.notify_all();
}

void RunLoop::runUntil(const std::function<bool()>& done) {
    while (!done()) {
        const uint64_t seen = wakeups();
        if (!performNext()) waitForWork(seen, true);
    }
}

void RunLoop::runUntilIdle() {
    for (;;) {
        if (performNext()) continue;
        // Taken before the count, so work that ends in between still wakes the wait below.
        const uint64_t seen = wakeups();
        if (BackgroundWork::outstanding() == 0) {
            // Background work may have posted its result after performNext() found nothing and
            // before the count reached 0, so the FIFO is checked once more.
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            continue;
        }
        // Timers that are not yet due do not count as work here: the wait ignores their dates, and
        // the method can return with them pending.
        waitForWork(seen, false);
    }
}

void RunLoop::reset() {
    std::vector<std::shared_ptr<Timer>> timers;
    std::deque<Task> tasks;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties both lists in one step; whatever the dropped tasks post while being
        // destroyed lands in the new FIFO and stays there.
        timers.swap(timers_);
        tasks.swap(tasks_);
    }
    for (auto& timer : timers)
        timer->invalidate();
    // The dropped tasks are destroyed here, outside the lock, as they may post again.
}

}  // namespace platform

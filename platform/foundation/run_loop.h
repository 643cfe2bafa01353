#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

class Timer;

// The main thread's run loop. Main-queue work, the main operation queue, timers, HTTP completions
// and main-queue notifications share one FIFO, so work queued earlier runs earlier. The loop can
// be entered again from a task (a nested loop) and left when a condition holds.
class RunLoop {
public:
    using Task = std::function<void()>;

    // The process's main loop, bound to the thread that first asks for it (the program's main
    // thread; the test runner's thread in tests).
    static RunLoop& main();

    // Queues a task at the back of the FIFO. Callable from any thread.
    void post(Task task);

    bool isCurrentThread() const { return std::this_thread::get_id() == thread_; }

    // Runs tasks and due timers until stop() is called.
    void run();
    void stop();

    // Runs tasks and due timers until `done` holds; it is checked before each step. Nested calls
    // serve the same FIFO.
    void runUntil(const std::function<bool()>& done);

    // Runs queued tasks and due timers, waiting for background work to hand its results back,
    // until nothing is queued, nothing is due and no background work is outstanding.
    void runUntilIdle();

    // The earliest fire date of the valid timers, if any.
    std::optional<double> nextTimerDate() const;

    // Wakes a waiting loop so it looks at the FIFO, the timers and its condition again.
    void wake();

    // Invalidates every timer and drops every queued task; tests start from a clean loop.
    void reset();

private:
    friend class Timer;
    RunLoop();
    void addTimer(std::shared_ptr<Timer> timer);

    // Queues the firings of due timers, then runs the first task. False when nothing was run.
    bool performNext();
    uint64_t wakeups() const;
    // Waits until woken since `seen`, a task is queued, or (when asked) the next timer is due.
    void waitForWork(uint64_t seen, bool untilNextTimer);

    const std::thread::id thread_;
    mutable std::mutex mutex_;
    std::condition_variable wakeup_;
    std::deque<Task> tasks_;
    std::vector<std::shared_ptr<Timer>> timers_;
    bool stopRequested_ = false;
    uint64_t wakeups_ = 0;
};

}  // namespace platform

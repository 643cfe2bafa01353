#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// A queue of work, after the phone platform's dispatch queues: the main queue (the main run
// loop), labelled serial queues with a thread each, and the global concurrent pool.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Task = std::function<void()>;

    virtual ~DispatchQueue() = default;

    static std::shared_ptr<DispatchQueue> main();
    // The global concurrent queue of default priority.
    static std::shared_ptr<DispatchQueue> global();
    static std::shared_ptr<DispatchQueue> serial(std::string label);

    virtual void async(Task task) = 0;

    // Runs `task` on this queue and waits for it (on a serial queue, after everything queued
    // before it). A sync onto the queue the caller is running on would deadlock: it ends the
    // program with a log line instead.
    void sync(Task task);

    // Queues `task` here once `seconds` have passed on the process clock (a one-shot timer on
    // the main run loop hands it over).
    void after(double seconds, Task task);

    // True when the calling code runs on this queue.
    virtual bool isCurrent() const = 0;

    const std::string& label() const { return label_; }

protected:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}

private:
    const std::string label_;
};

// Runs work(0) to work(count - 1), as dispatch_apply does: on the calling thread and, side by
// side with it, on up to `helpers` tasks of `queue` (the global pool), and returns once all of
// them have run. The caller takes its share of the indices too, so the call finishes even while
// every thread of the queue is busy or waiting.
void dispatchApply(std::size_t count, const std::shared_ptr<DispatchQueue>& queue,
                   std::size_t helpers, const std::function<void(std::size_t)>& work);

// Tracks a set of tasks and runs a notification task when all of them have finished.
class DispatchGroup {
public:
    DispatchGroup();
    void async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Task task);
    void enter();
    void leave();
    // Queues `task` on `queue` once every entered task has left (at once when none is pending).
    void notify(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Task task);
    // Blocks until every entered task has left. The group may be destroyed as soon as it returns.
    void wait();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform

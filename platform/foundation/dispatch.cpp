#include "platform/foundation/dispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/background_work.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

namespace platform {
namespace {

// The queue whose task the current thread is running (serial queues and the pool).
thread_local const DispatchQueue* runningQueue = nullptr;

class MainQueue final : public DispatchQueue {
public:
    MainQueue() : DispatchQueue("main") {}
    void async(Task task) override { RunLoop::main().post(std::move(task)); }
    bool isCurrent() const override { return RunLoop::main().isCurrentThread(); }
};

// Worker threads taking tasks from one FIFO: one thread for a serial queue, several for the
// pool. The workers own the shared state, so a queue dropped while work is pending finishes it.
class WorkerQueue final : public DispatchQueue {
public:
    WorkerQueue(std::string label, unsigned threads) : DispatchQueue(std::move(label)) {
        state_ = std::make_shared<State>();
        for (unsigned i = 0; i < threads; ++i) {
            workers_.emplace_back([state = state_, self = this] { work(*state, self); });
        }
    }

    ~WorkerQueue() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->closing = true;
        }
        state_->wakeup.notify_all();
        for (auto& worker : workers_) {
            // Dropping the last reference from one of the queue's own tasks: that worker ends
            // by itself once the queue is empty.
            if (worker.get_id() == std::this_thread::get_id()) {
                worker.detach();
            } else {
                worker.join();
            }
        }
    }

    void async(Task task) override {
        BackgroundWork::begin();
        {
            std::lock_guard lock(state_->mutex);
            state_->tasks.push_back(std::move(task));
        }
        state_->wakeup.notify_one();
    }

    bool isCurrent() const override { return runningQueue == this; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wakeup;
        std::deque<Task> tasks;
        bool closing = false;
    };

    static void work(State& state, const DispatchQueue* queue) {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(state.mutex);
                state.wakeup.wait(lock, [&] { return state.closing || !state.tasks.empty(); });
                if (state.tasks.empty()) return;
                task = std::move(state.tasks.front());
                state.tasks.pop_front();
            }
            runningQueue = queue;
            task();
            task = nullptr;  // captured state is released before the work counts as done
            runningQueue = nullptr;
            BackgroundWork::end();
        }
    }

    std::shared_ptr<State> state_;
    std::vector<std::thread> workers_;
};

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    static auto* const queue = new std::shared_ptr<DispatchQueue>(std::make_shared<MainQueue>());
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global() {
    // Never destroyed: its threads serve until the process ends.
    static auto* const queue = new std::shared_ptr<DispatchQueue>(std::make_shared<WorkerQueue>(
        "global.default", std::max(2u, std::thread::hardware_concurrency())));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label) {
    return std::make_shared<WorkerQueue>(std::move(label), 1);
}

void DispatchQueue::sync(Task task) {
    if (isCurrent()) {
        log("dispatch sync onto the current queue \"" + label() + "\" would deadlock");
        std::abort();
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void DispatchQueue::after(double seconds, Task task) {
    Timer::scheduled(seconds, false,
                     [queue = shared_from_this(), task = std::move(task)](Timer&) mutable {
                         queue->async(std::move(task));
                     });
}

void dispatchApply(std::size_t count, const std::shared_ptr<DispatchQueue>& queue,
                   std::size_t helpers, const std::function<void(std::size_t)>& work) {
    // Whoever is free takes the next index; a helper that starts after the last one has been
    // taken does nothing, and never reads `work`, which may be gone by then.
    struct Shared {
        const std::function<void(std::size_t)>* work;
        std::size_t count;
        std::atomic<std::size_t> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t done = 0;
    };
    const auto shared = std::make_shared<Shared>();
    shared->work = &work;
    shared->count = count;
    const auto take = [](Shared& state) {
        std::size_t ran = 0;
        for (std::size_t i; (i = state.next.fetch_add(1)) < state.count; ++ran)
            (*state.work)(i);
        if (ran == 0) return;
        std::lock_guard lock(state.mutex);
        state.done += ran;
        if (state.done == state.count) state.finished.notify_all();
    };
    for (std::size_t i = 0; i < std::min(helpers, count > 0 ? count - 1 : 0); ++i)
        queue->async([shared, take] { take(*shared); });
    take(*shared);
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->count; });
}

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchQueue::Task>> notifications;

    void enter() {
        std::lock_guard lock(mutex);
        ++pending;
    }

    void leave() {
        decltype(notifications) ready;
        {
            std::lock_guard lock(mutex);
            if (--pending > 0) return;
            ready.swap(notifications);
        }
        idle.notify_all();
        for (auto& [queue, task] : ready)
            queue->async(std::move(task));
    }
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Task task) {
    state_->enter();
    // The task holds the group's state, so the group object itself may be gone by then.
    queue->async([state = state_, task = std::move(task)] {
        task();
        state->leave();
    });
}

void DispatchGroup::enter() {
    state_->enter();
}

void DispatchGroup::leave() {
    // A waiter may destroy the group the moment the count reaches zero, while this call is still
    // waking the others: the state stays alive until the call is done with it.
    const std::shared_ptr<State> state = state_;
    state->leave();
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Task task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->pending > 0) {
            state_->notifications.emplace_back(queue, std::move(task));
            return;
        }
    }
    queue->async(std::move(task));
}

void DispatchGroup::wait() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->pending == 0; });
}

}  // namespace platform

#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "platform/foundation/dispatch.h"

namespace kxtest {

// A queue that keeps the work handed to it until the test runs it, in the order the test
// chooses, on the test's own thread. Main thread only.
class HeldQueue final : public platform::DispatchQueue {
public:
    HeldQueue() : DispatchQueue("held") {}

    void async(Task task) override { tasks_.push_back(std::move(task)); }
    bool isCurrent() const override { return running_; }

    size_t size() const { return tasks_.size(); }

    // Runs the task at `index` among those still held.
    void run(size_t index) {
        Task task = std::move(tasks_.at(index));
        tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(index));
        running_ = true;
        task();
        running_ = false;
    }

    // Runs what is held, in the order it was handed over, and what that work hands over in turn.
    void runAll() {
        while (!tasks_.empty())
            run(0);
    }

private:
    std::deque<Task> tasks_;
    bool running_ = false;
};

}  // namespace kxtest

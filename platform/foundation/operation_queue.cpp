/*
 * Keeps operations in a list and hands them to an executor in the order they were added, up to a
 * limit. An operation stays in the list until its finish() reports back through operationFinished,
 * which frees its slot and starts the next ones. Operations are run and cancelled outside the
 * queue's mutex, because their code can call back into the queue.
 */
#include "platform/foundation/operation_queue.h"

#include <algorithm>

#include "platform/foundation/dispatch.h"

namespace platform {

void Operation::cancel() {
    // Only the first call gets past this line. An operation that is still waiting just gets the
    // flag and keeps its place until run() reaches it and finishes it.
    if (cancelled_.exchange(true)) return;
    if (isExecuting()) cancelled();
}

void Operation::finish() {
    if (state_.exchange(State::finished) == State::finished) return;
    // The link is weak, so an operation that outlives its queue finishes without reporting.
    if (auto queue = queue_.lock()) queue->operationFinished(this);
}

void Operation::run() {
    if (isCancelled()) {
        finish();
        return;
    }
    state_.store(State::executing);
    start();
}

void BlockOperation::start() {
    if (!isCancelled()) block_();
    finish();
}

OperationQueue::OperationQueue(std::string name, std::shared_ptr<DispatchQueue> executor)
    : name_(std::move(name)), executor_(std::move(executor)) {}

std::shared_ptr<OperationQueue> OperationQueue::make(std::string name) {
    return std::make_shared<OperationQueue>(std::move(name), DispatchQueue::global());
}

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    // Never destroyed; it runs one operation at a time, on the main run loop.
    static auto* const queue = [] {
        auto made = std::make_shared<OperationQueue>("main", DispatchQueue::main());
        made->setMaxConcurrentOperationCount(1);
        return new std::shared_ptr<OperationQueue>(std::move(made));
    }();
    return *queue;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    // Set before the operation enters the list, as another thread may start and finish it once the
    // lock is released. The queue must be owned by a shared_ptr, or this link stays empty.
    operation->queue_ = weak_from_this();
    {
        std::lock_guard lock(mutex_);
        operations_.push_back(std::move(operation));
    }
    startReadyOperations();
}

void OperationQueue::addOperation(std::function<void()> block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
    std::vector<std::shared_ptr<Operation>> operations;
    {
        std::lock_guard lock(mutex_);
        operations = operations_;
    }
    // Walks a copy without the lock: cancelled() may finish an operation at once, and
    // operationFinished then locks mutex_ and changes operations_.
    for (auto& operation : operations)
        operation->cancel();
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return operations_.size();
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(mutex_);
        maxConcurrent_ = count;
    }
    startReadyOperations();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(mutex_);
    return maxConcurrent_;
}

void OperationQueue::operationFinished(const Operation* operation) {
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(operations_.begin(), operations_.end(),
                                        [&](const auto& op) { return op.get() == operation; });
        if (found == operations_.end()) return;
        // An operation that finished before it was dispatched took no slot, so it gives none back.
        if ((*found)->dispatched_) --running_;
        operations_.erase(found);
    }
    startReadyOperations();
}

void OperationQueue::startReadyOperations() {
    std::vector<std::shared_ptr<Operation>> ready;
    {
        std::lock_guard lock(mutex_);
        for (auto& operation : operations_) {
            // A negative limit means no limit, and 0 holds everything back until the limit is
            // raised. Lowering it does not stop running operations.
            if (maxConcurrent_ >= 0 && running_ >= maxConcurrent_) break;
            if (operation->dispatched_) continue;
            // Marked under the lock, so two threads in this method cannot both dispatch the same
            // operation.
            operation->dispatched_ = true;
            ++running_;
            ready.push_back(operation);
        }
    }
    for (auto& operation : ready)
        executor_->async([operation] { operation->run(); });
}

}  // namespace platform

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class DispatchQueue;
class OperationQueue;

// A unit of work run by an operation queue. start() runs on the queue's executor; an operation
// that finishes later (a network transfer) calls finish() when it is done, from any thread.
// A cancelled operation that has not started never starts; one that is running is told through
// cancelled() and is expected to finish soon without calling its handlers.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const { return state_.load() == State::executing; }
    bool isFinished() const { return state_.load() == State::finished; }

protected:
    virtual void start() = 0;
    // Called once, on the cancelling thread, when a running operation is cancelled.
    virtual void cancelled() {}
    void finish();

private:
    friend class OperationQueue;
    enum class State { ready, executing, finished };
    void run();

    std::atomic<bool> cancelled_{false};
    std::atomic<State> state_{State::ready};
    std::weak_ptr<OperationQueue> queue_;
    bool dispatched_ = false;  // handed to the executor; guarded by the queue's mutex
};

// An operation that runs one function and finishes.
class BlockOperation final : public Operation {
public:
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

protected:
    void start() override;

private:
    std::function<void()> block_;
};

// Runs operations in the order they were added, at most maxConcurrentOperationCount at a time,
// on an executor: the main queue for the main operation queue, the global pool otherwise.
class OperationQueue : public std::enable_shared_from_this<OperationQueue> {
public:
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;  // no limit

    static std::shared_ptr<OperationQueue> make(std::string name);
    static std::shared_ptr<OperationQueue> mainQueue();

    void addOperation(std::shared_ptr<Operation> operation);
    void addOperation(std::function<void()> block);

    // Cancels every operation that is queued or running.
    void cancelAllOperations();

    // Operations added and not yet finished (queued or running).
    size_t operationCount() const;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    const std::string& name() const { return name_; }

    OperationQueue(std::string name, std::shared_ptr<DispatchQueue> executor);

private:
    friend class Operation;
    void operationFinished(const Operation* operation);
    void startReadyOperations();

    const std::string name_;
    const std::shared_ptr<DispatchQueue> executor_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Operation>> operations_;  // queued and running, in order
    int running_ = 0;
    int maxConcurrent_ = kDefaultMaxConcurrentOperationCount;
};

}  // namespace platform

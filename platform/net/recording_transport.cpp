/*
 * Stores each started request with its completion and leaves it to the test to end it. An index
 * names the same exchange for good, because entries are only ever appended. An exchange leaves the
 * pending state once, through answer() or cancel(), whichever takes the mutex first. Completions
 * run after the mutex is released, so they may call the transport again.
 */
#include "platform/net/recording_transport.h"

#include <algorithm>

namespace platform {

// Holds the transport weakly: a handle that outlives it cancels nothing, and a stored completion
// that owns its handle does not keep the transport alive.
class RecordingTransport::Transfer final : public HttpTransfer {
  public:
    Transfer(std::weak_ptr<RecordingTransport> transport, std::size_t index)
        : transport_(std::move(transport)), index_(index) {}

    void cancel() override {
        if (auto transport = transport_.lock()) transport->cancel(index_);
    }

  private:
    const std::weak_ptr<RecordingTransport> transport_;
    const std::size_t index_;
};

std::shared_ptr<HttpTransfer> RecordingTransport::start(const HttpRequest& request,
                                                        Completion completion) {
    std::size_t index = 0;
    {
        std::lock_guard lock(mutex_);
        // Reading the size and appending under one lock keeps two threads from getting the same
        // index.
        index = exchanges_.size();
        exchanges_.push_back({request, std::move(completion)});
    }
    return std::make_shared<Transfer>(weak_from_this(), index);
}

void RecordingTransport::checkReachability(const std::string& host,
                                           ReachabilityCompletion completion) {
    NetworkReachabilityStatus status;
    {
        std::lock_guard lock(mutex_);
        reachabilityChecks_.push_back(host);
        status = reachability_;
    }
    // Called outside the lock, with the status copied, so the completion can start another check
    // without a deadlock.
    completion(status);
}

std::size_t RecordingTransport::requestCount() const {
    std::lock_guard lock(mutex_);
    return exchanges_.size();
}

HttpRequest RecordingTransport::request(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return exchanges_.at(index).request;
}

RecordingTransport::State RecordingTransport::state(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return exchanges_.at(index).state;
}

std::size_t RecordingTransport::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::ranges::count(exchanges_, State::pending, &Exchange::state));
}

void RecordingTransport::respond(std::size_t index, int statusCode, std::string contentType,
                                 std::string body) {
    answer(index, HttpResponse{statusCode, std::move(contentType), std::move(body)});
}

void RecordingTransport::respondWithJson(std::size_t index, std::string body) {
    respond(index, 200, "application/json", std::move(body));
}

void RecordingTransport::fail(std::size_t index, Error error) {
    answer(index, std::move(error));
}

void RecordingTransport::setReachability(NetworkReachabilityStatus status) {
    std::lock_guard lock(mutex_);
    reachability_ = status;
}

std::vector<std::string> RecordingTransport::reachabilityChecks() const {
    std::lock_guard lock(mutex_);
    return reachabilityChecks_;
}

void RecordingTransport::answer(std::size_t index, HttpResult reply) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        auto& exchange = exchanges_.at(index);
        // A second answer, or one after a cancel, is dropped silently, whereas an index not yet
        // started throws from at().
        if (exchange.state != State::pending) return;
        exchange.state = State::answered;
        completion = std::move(exchange.completion);
    }
    // Runs from a local, since the completion may start another request, which locks the mutex and
    // may reallocate the list.
    if (completion) completion(std::move(reply));
}

void RecordingTransport::cancel(std::size_t index) {
    // Declared before the lock, so it is destroyed after the unlock: freeing what the completion
    // captured may run destructors that call this transport.
    Completion dropped;
    std::lock_guard lock(mutex_);
    auto& exchange = exchanges_.at(index);
    if (exchange.state != State::pending) return;
    exchange.state = State::cancelled;
    dropped = std::move(exchange.completion);
}

}  // namespace platform

#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/http_transport.h"

namespace platform {

// A transport for tests of the code that sends requests: it records every request and sends
// nothing; the test then answers each one, by its index in the order started, with a reply or an
// error. An answer runs the request's completion on the answering thread at once, unless the
// request was cancelled (a late reply to a cancelled request is dropped, as the network's
// would be). Requests waiting for an answer do not count as background work, so draining the
// main loop does not wait for the test. Reachability checks are recorded and answered at once
// with the status set here. Made with std::make_shared; thread-safe.
class RecordingTransport final : public HttpTransport,
                                 public std::enable_shared_from_this<RecordingTransport> {
  public:
    enum class State { pending, answered, cancelled };

    std::shared_ptr<HttpTransfer> start(const HttpRequest& request, Completion completion) override;
    void checkReachability(const std::string& host, ReachabilityCompletion completion) override;

    std::size_t requestCount() const;
    // The request started `index`-th (from 0); throws std::out_of_range past the last one.
    HttpRequest request(std::size_t index) const;
    State state(std::size_t index) const;
    std::size_t pendingCount() const;

    void respond(std::size_t index, int statusCode, std::string contentType, std::string body);
    // A 200 reply of type "application/json".
    void respondWithJson(std::size_t index, std::string body);
    void fail(std::size_t index, Error error);

    void setReachability(NetworkReachabilityStatus status);
    std::vector<std::string> reachabilityChecks() const;

  private:
    struct Exchange {
        HttpRequest request;
        Completion completion;
        State state = State::pending;
    };
    class Transfer;

    void answer(std::size_t index, HttpResult reply);
    void cancel(std::size_t index);

    mutable std::mutex mutex_;
    std::vector<Exchange> exchanges_;
    NetworkReachabilityStatus reachability_ = NetworkReachabilityStatus::reachable;
    std::vector<std::string> reachabilityChecks_;
};

}  // namespace platform

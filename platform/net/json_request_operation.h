#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/operation_queue.h"
#include "platform/net/http_request.h"
#include "platform/net/http_transport.h"

namespace platform {

// What a reply amounts to for a JSON request: the parsed body when the status is 200 to 299, the
// content type is a JSON one (isJsonContentType) and the body parses; otherwise an error saying
// which of these failed, first failure first. A transport error stays as it is. The parse takes
// the reply's body.
std::variant<Json, Error> jsonFromReply(HttpResult reply);

// Sends one request and hands its parsed JSON reply to the success handler, or an error to the
// failure handler, on the main thread. The reply is parsed off the main thread. Either handler
// may be empty. Cancelling aborts the transfer and calls neither handler, even when the reply
// has arrived and its handler is waiting on the main loop; cancel on the main thread for that
// guarantee. The operation finishes, for its queue, once its handler has run or when cancelled.
// While its transfer is in flight it counts in the network activity indicator.
class JsonRequestOperation final : public Operation {
  public:
    using Success = std::function<void(const Json&)>;
    using Failure = std::function<void(const Error&)>;

    // Takes the process's transport at the moment it is made.
    static std::shared_ptr<JsonRequestOperation> make(
        HttpRequest request, Success success, Failure failure,
        std::shared_ptr<HttpTransport> transport = httpTransport());

    JsonRequestOperation(HttpRequest request, Success success, Failure failure,
                         std::shared_ptr<HttpTransport> transport);

    const HttpRequest& request() const noexcept { return request_; }

  protected:
    void start() override;
    void cancelled() override;

  private:
    // On the transport's thread.
    void transferEnded(HttpResult reply);
    // On the main thread.
    void deliver(const std::variant<Json, Error>& outcome);
    void endActivity();

    const HttpRequest request_;
    const Success success_;
    const Failure failure_;
    std::shared_ptr<HttpTransport> transport_;  // until start() hands it the request
    std::mutex mutex_;
    std::shared_ptr<HttpTransfer> transfer_;  // guarded by mutex_
    std::atomic<bool> countedAsActive_{false};
};

}  // namespace platform

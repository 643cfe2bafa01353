#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/operation_queue.h"
#include "platform/net/http_request.h"
#include "platform/net/http_transport.h"

namespace platform {

// The body of a reply fit for a JSON request: one whose status is 200 to 299 and whose content
// type is a JSON one (isJsonContentType); otherwise an error saying which of these failed, first
// failure first. A transport error stays as it is.
std::variant<std::string, Error> jsonBodyOfReply(HttpResult reply);

// The parsed body, or an error saying that it does not parse. The parse takes the body.
std::variant<Json, Error> parsedJsonBody(std::string&& body);

// What a reply amounts to for a JSON request: the parsed body of a reply that jsonBodyOfReply
// takes, or its error, or the error of its parse.
std::variant<Json, Error> jsonFromReply(HttpResult reply);

// Sends one request and hands its parsed JSON reply to the success handler, or an error to the
// failure handler, on the main thread. The reply is parsed off the main thread, by the JSON
// parse or by a reader of the caller's (makeReading). Either handler may be empty. Cancelling
// aborts the transfer and calls neither handler, even when the reply has arrived and its handler is
// waiting on the main loop; cancel on the main thread for that guarantee. The operation finishes,
// for its queue, once its handler has run or when cancelled. While its transfer is in flight it
// counts in the network activity indicator.
class JsonRequestOperation final : public Operation {
public:
    using Success = std::function<void(const Json&)>;
    using Failure = std::function<void(const Error&)>;

    // Takes the process's transport at the moment it is made.
    static std::shared_ptr<JsonRequestOperation> make(
        HttpRequest request, Success success, Failure failure,
        std::shared_ptr<HttpTransport> transport = httpTransport());

    // The same with a reader of the caller's in place of the JSON parse, for a reply that is
    // better read straight from its text: `read` takes the body that jsonBodyOfReply gives, off
    // the main thread, and answers the value that `success` takes or the error for `failure`.
    template <class Value>
    static std::shared_ptr<JsonRequestOperation> makeReading(
        HttpRequest request, std::function<std::variant<Value, Error>(std::string&& body)> read,
        std::function<void(Value&&)> success, Failure failure,
        std::shared_ptr<HttpTransport> transport = httpTransport());

    // What becomes of a reply, worked out off the main thread: the step that hands the outcome
    // to the handlers on the main thread.
    using Delivery = std::function<void()>;
    using ReplyReader = std::function<Delivery(HttpResult reply)>;

    JsonRequestOperation(HttpRequest request, ReplyReader reader,
                         std::shared_ptr<HttpTransport> transport);

    const HttpRequest& request() const noexcept { return request_; }

protected:
    void start() override;
    void cancelled() override;

private:
    // On the transport's thread.
    void transferEnded(HttpResult reply);
    // On the main thread.
    void deliver(const Delivery& delivery);
    void endActivity();

    const HttpRequest request_;
    const ReplyReader reader_;
    std::shared_ptr<HttpTransport> transport_;  // until start() hands it the request
    std::mutex mutex_;
    std::shared_ptr<HttpTransfer> transfer_;  // guarded by mutex_
    std::atomic<bool> countedAsActive_{false};
};

template <class Value>
std::shared_ptr<JsonRequestOperation> JsonRequestOperation::makeReading(
    HttpRequest request, std::function<std::variant<Value, Error>(std::string&& body)> read,
    std::function<void(Value&&)> success, Failure failure,
    std::shared_ptr<HttpTransport> transport) {
    ReplyReader reader = [read = std::move(read), success = std::move(success),
                          failure = std::move(failure)](HttpResult reply) -> Delivery {
        auto body = jsonBodyOfReply(std::move(reply));
        // Held, not copied: the value may be large, or movable only.
        auto outcome = std::make_shared<std::variant<Value, Error>>(
            std::holds_alternative<Error>(body)
                ? std::variant<Value, Error>(std::get<Error>(std::move(body)))
                : read(std::get<std::string>(std::move(body))));
        // Run once, so the value is handed over.
        return [success, failure, outcome] {
            if (auto* value = std::get_if<Value>(outcome.get())) {
                if (success) success(std::move(*value));
            } else if (failure) {
                failure(std::get<Error>(*outcome));
            }
        };
    };
    return std::make_shared<JsonRequestOperation>(std::move(request), std::move(reader),
                                                  std::move(transport));
}

}  // namespace platform

/*
 * Runs one request and hands its JSON, or the reason there is none, to the caller. start() gives
 * the request to the transport, transferEnded() receives the reply, the reader works on it on the
 * global queue, and deliver() calls back on the main loop and finishes the operation. A cancel may
 * come at any stage: mutex_ guards the handover of the transfer, and an atomic flag keeps the
 * activity count balanced.
 */
#include "platform/net/json_request_operation.h"

#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_parse.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/json_content_type.h"
#include "platform/net/net_error.h"
#include "platform/net/network_activity_indicator.h"

namespace platform {

std::variant<std::string, Error> jsonBodyOfReply(HttpResult reply) {
    if (const auto* error = std::get_if<Error>(&reply)) return *error;
    auto& response = std::get<HttpResponse>(reply);
    // The status is checked before the type, so an error page reports its status and not its HTML
    // type. A 204 passes here but fails below if it has no content type.
    if (response.statusCode < 200 || response.statusCode > 299) {
        return netError(
            NetErrorCode::unacceptableStatus,
            "Expected status code in (200-299), got " + std::to_string(response.statusCode));
    }
    if (!isJsonContentType(response.contentType)) {
        // The type comes from the server, so control characters are kept out of the error message.
        const std::string type = withoutControlCharacters(mediaType(response.contentType));
        return netError(NetErrorCode::unacceptableContentType,
                        "Expected content type {application/json, text/json, text/javascript}, "
                        "got " +
                            (type.empty() ? std::string("no content type") : type));
    }
    return std::move(response.body);
}

std::variant<Json, Error> parsedJsonBody(std::string&& body) {
    auto parsed = parseJsonTaking(std::move(body));
    if (!parsed.ok()) return netError(NetErrorCode::cannotParseBody, std::move(parsed.error));
    return std::move(parsed.value);
}

std::variant<Json, Error> jsonFromReply(HttpResult reply) {
    auto body = jsonBodyOfReply(std::move(reply));
    if (auto* error = std::get_if<Error>(&body)) return std::move(*error);
    return parsedJsonBody(std::get<std::string>(std::move(body)));
}

std::shared_ptr<JsonRequestOperation> JsonRequestOperation::make(
    HttpRequest request, Success success, Failure failure,
    std::shared_ptr<HttpTransport> transport) {
    std::function<void(Json &&)> parsed;
    // An empty success stays empty: a wrapper around it would look callable and throw
    // std::bad_function_call when run.
    if (success) parsed = [success = std::move(success)](Json&& json) { success(json); };
    return makeReading<Json>(std::move(request), parsedJsonBody, std::move(parsed),
                             std::move(failure), std::move(transport));
}

JsonRequestOperation::JsonRequestOperation(HttpRequest request, ReplyReader reader,
                                           std::shared_ptr<HttpTransport> transport)
    : request_(std::move(request)), reader_(std::move(reader)), transport_(std::move(transport)) {}

void JsonRequestOperation::start() {
    {
        // Held while the transfer starts, so transferEnded() cannot reset transfer_ before it is
        // stored. It also relies on the transport never completing from within its start(), as
        // that would take this lock twice on one thread.
        std::lock_guard lock(mutex_);
        // Checked under the lock that cancelled() takes, so a cancel either sees the transfer
        // or stops it from starting.
        if (!isCancelled()) {
            NetworkActivityIndicator::sharedManager().incrementActivityCount();
            countedAsActive_.store(true);
            auto self = std::static_pointer_cast<JsonRequestOperation>(shared_from_this());
            // The transport holds the completion, and with it this operation, until it answers:
            // the operation lets go of the transport so the two never keep each other alive.
            transfer_ =
                std::exchange(transport_, nullptr)->start(request_, [self](HttpResult reply) {
                    self->transferEnded(std::move(reply));
                });
            return;
        }
    }
    // Reached only when the operation was cancelled before its transfer could start.
    finish();
}

void JsonRequestOperation::cancelled() {
    std::shared_ptr<HttpTransfer> transfer;
    {
        std::lock_guard lock(mutex_);
        transfer = std::move(transfer_);
    }
    // Called without the lock, because a completion already running on another thread takes it in
    // transferEnded().
    if (transfer) transfer->cancel();
    endActivity();
    finish();
}

void JsonRequestOperation::transferEnded(HttpResult reply) {
    endActivity();
    {
        std::lock_guard lock(mutex_);
        transfer_.reset();
    }
    // Spares the reading of an unwanted reply; a cancel that comes after this is caught in
    // deliver().
    if (isCancelled()) return;
    auto self = std::static_pointer_cast<JsonRequestOperation>(shared_from_this());
    // The reader runs while the inner lambda's capture is being built, so on this queue and not
    // the main loop, which gets only the finished delivery. The lambda is mutable so that the
    // reply can be moved out of it.
    DispatchQueue::global()->async([self, reply = std::move(reply)]() mutable {
        // The reader takes the body and frees it once read, so that the two are not held at once.
        RunLoop::main().post(
            [self, delivery = self->reader_(std::move(reply))] { self->deliver(delivery); });
    });
}

void JsonRequestOperation::deliver(const Delivery& delivery) {
    // A cancelled operation has finished already.
    if (isCancelled()) return;
    // The callback returns before the operation counts as finished.
    delivery();
    finish();
}

void JsonRequestOperation::endActivity() {
    // Both cancelled() and transferEnded() come here, perhaps at once; the exchange lets just one
    // of them lower the count. An operation that never started its transfer has the flag unset and
    // lowers nothing.
    if (countedAsActive_.exchange(false)) {
        NetworkActivityIndicator::sharedManager().decrementActivityCount();
    }
}

}  // namespace platform

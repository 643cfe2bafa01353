#include "platform/net/blocking_fetch.h"

#include <future>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/net_error.h"

namespace platform {
namespace {

// Hands the transfer's result to the waiting thread. The transport holds it inside the
// completion; when the completion is dropped without being called, the waiting thread is handed
// an error instead, so it never waits for a reply that cannot come.
class Handoff {
public:
    explicit Handoff(std::promise<HttpResult> promise) : promise_(std::move(promise)) {}
    ~Handoff() {
        if (!delivered_) {
            promise_.set_value(
                netError(NetErrorCode::transferFailed, "The transfer ended without a reply"));
        }
    }
    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;

    void deliver(HttpResult result) {
        delivered_ = true;
        promise_.set_value(std::move(result));
    }

private:
    std::promise<HttpResult> promise_;
    bool delivered_ = false;
};

}  // namespace

HttpResult fetchBlocking(const HttpRequest& request, std::shared_ptr<HttpTransport> transport) {
    if (RunLoop::main().isCurrentThread()) {
        log("Blocking fetch of " + request.url() +
            " refused: the main thread never waits on the "
            "network");
        return netError(NetErrorCode::transferFailed,
                        "A blocking fetch cannot run on the main thread");
    }
    std::promise<HttpResult> promise;
    std::future<HttpResult> reply = promise.get_future();
    auto handoff = std::make_shared<Handoff>(std::move(promise));
    const auto transfer = transport->start(request, [handoff](HttpResult result) mutable {
        handoff->deliver(std::move(result));
        handoff.reset();
    });
    handoff.reset();  // the completion holds the only reference now
    return reply.get();
}

}  // namespace platform

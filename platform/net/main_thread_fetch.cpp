#include "platform/net/main_thread_fetch.h"

#include "platform/foundation/run_loop.h"

namespace platform {

// What the transport's thread hands the reply to. `completion` is touched on the main thread
// only: the reply is posted there, and cancel() empties it there.
struct MainThreadFetch::Delivery {
    Completion completion;
};

std::unique_ptr<MainThreadFetch> MainThreadFetch::start(const HttpRequest& request,
                                                        Completion completion,
                                                        std::shared_ptr<HttpTransport> transport) {
    auto delivery = std::make_shared<Delivery>(Delivery{std::move(completion)});
    auto transfer = transport->start(request, [weak = std::weak_ptr(delivery)](HttpResult reply) {
        RunLoop::main().post([weak, reply = std::move(reply)]() mutable {
            auto live = weak.lock();
            if (!live || !live->completion) return;
            // Taken out first: the completion may drop this fetch.
            const auto deliver = std::move(live->completion);
            deliver(std::move(reply));
        });
    });
    return std::unique_ptr<MainThreadFetch>(
        new MainThreadFetch(std::move(delivery), std::move(transfer)));
}

MainThreadFetch::MainThreadFetch(std::shared_ptr<Delivery> delivery,
                                 std::shared_ptr<HttpTransfer> transfer)
    : delivery_(std::move(delivery)), transfer_(std::move(transfer)) {}

MainThreadFetch::~MainThreadFetch() {
    cancel();
}

void MainThreadFetch::cancel() {
    if (!delivery_->completion) return;
    delivery_->completion = nullptr;
    transfer_->cancel();
}

}  // namespace platform

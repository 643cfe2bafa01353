#pragma once

#include <functional>
#include <memory>

#include "platform/net/http_request.h"
#include "platform/net/http_transport.h"

namespace platform {

// One request whose reply, as it came (any status), or error is handed to the main thread: for
// the main thread's own loads, such as a web page and its images. Cancelling, or dropping the
// fetch, on the main thread guarantees that the completion never runs, even when the reply is
// already waiting on the main loop. Made and used on the main thread.
class MainThreadFetch {
public:
    using Completion = std::function<void(HttpResult)>;

    static std::unique_ptr<MainThreadFetch> start(
        const HttpRequest& request, Completion completion,
        std::shared_ptr<HttpTransport> transport = httpTransport());
    ~MainThreadFetch();
    MainThreadFetch(const MainThreadFetch&) = delete;
    MainThreadFetch& operator=(const MainThreadFetch&) = delete;

    void cancel();

private:
    struct Delivery;
    MainThreadFetch(std::shared_ptr<Delivery> delivery, std::shared_ptr<HttpTransfer> transfer);

    std::shared_ptr<Delivery> delivery_;
    std::shared_ptr<HttpTransfer> transfer_;
};

}  // namespace platform

#include "platform/net/http_transport.h"

#include <mutex>

#include "platform/net/curl_transport.h"

namespace platform {
namespace {

struct InstalledTransport {
    std::mutex mutex;
    std::shared_ptr<HttpTransport> transport;
};

InstalledTransport& installed() {
    static InstalledTransport state;
    return state;
}

std::shared_ptr<HttpTransport> networkTransport() {
    // Never destroyed: its thread serves transfers until the process ends.
    static auto* const transport =
        new std::shared_ptr<HttpTransport>(std::make_shared<CurlTransport>());
    return *transport;
}

}  // namespace

std::shared_ptr<HttpTransport> httpTransport() {
    {
        auto& state = installed();
        std::lock_guard lock(state.mutex);
        if (state.transport) return state.transport;
    }
    return networkTransport();
}

void setHttpTransport(std::shared_ptr<HttpTransport> transport) {
    auto& state = installed();
    {
        std::lock_guard lock(state.mutex);
        state.transport.swap(transport);
    }
    // The replaced transport, if this was its last owner, shuts down here, outside the lock.
}

}  // namespace platform

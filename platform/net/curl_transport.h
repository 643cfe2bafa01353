#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/net/http_transport.h"

namespace platform {

// Carries requests over the network with libcurl. One network thread drives every transfer
// through one multi handle and calls each completion on that thread. Every transfer counts as
// background work from start() until its completion has run or it is cancelled, so draining the
// main loop waits for replies in flight.
//
// Each transfer offers gzip and decodes it, verifies TLS peers and host names, follows up to five
// redirects over HTTP and HTTPS only (never from HTTPS down to HTTP), and fails once its decoded
// body grows past the size cap. A request's time-out is an idle limit: the connection must be
// made within it, and then no longer than it may pass without a byte of the reply.
class CurlTransport final : public HttpTransport {
public:
    static constexpr std::size_t kDefaultMaxBodyBytes = 64 * 1024 * 1024;

    // `certificateAuthorities`, when given, is a PEM file of the authorities that TLS peers are
    // verified against in place of the system's (the tests trust their loopback server so).
    explicit CurlTransport(std::size_t maxBodyBytes = kDefaultMaxBodyBytes,
                           std::filesystem::path certificateAuthorities = {});
    // Stops the network thread; transfers still in flight end without their completions.
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    // Only GET and POST are carried; a POST sends its body (Content-Length 0 when it has none),
    // and a GET with a body is refused.
    std::shared_ptr<HttpTransfer> start(const HttpRequest& request, Completion completion) override;

    // A host counts as reachable when its name resolves; the lookup runs on the global queue.
    void checkReachability(const std::string& host, ReachabilityCompletion completion) override;

private:
    class Transfer;
    struct Shared;

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace platform

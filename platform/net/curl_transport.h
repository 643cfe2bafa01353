#pragma once

#include <cstddef>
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
// redirects over HTTP and HTTPS only, and fails once its decoded body grows past the size cap.
class CurlTransport final : public HttpTransport {
  public:
    static constexpr std::size_t kDefaultMaxBodyBytes = 64 * 1024 * 1024;

    explicit CurlTransport(std::size_t maxBodyBytes = kDefaultMaxBodyBytes);
    // Stops the network thread; transfers still in flight end without their completions.
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    // Only GET and POST are carried; a POST sends an empty body (Content-Length 0).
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

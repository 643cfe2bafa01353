#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/http_headers.h"
#include "platform/net/http_request.h"
#include "platform/net/http_transport.h"

namespace platform {

// Builds requests for one server, made on its base address ("http://127.0.0.1:8080", possibly
// with a path prefix). Every request carries the client's default headers: "Accept-Language"
// with the user's preferred languages and "User-Agent" with the program's and the device's
// facts. Used on the main thread.
class HttpClient {
  public:
    using ReachabilityStatusChange = std::function<void(NetworkReachabilityStatus)>;

    // Takes the process's transport at the moment it is made.
    explicit HttpClient(std::string baseAddress,
                        std::shared_ptr<HttpTransport> transport = httpTransport());
    // Ends the reachability monitoring: no status reaches the callback after this.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const std::string& baseAddress() const noexcept { return baseAddress_; }

    // A request with `method` for `pathAndQuery` read against the base address (see resolveUrl;
    // the query goes as the caller wrote it), with the default headers and no time-out of its own.
    HttpRequest requestWithMethod(std::string_view method, std::string_view pathAndQuery) const;

    const HttpHeaders& defaultHeaders() const noexcept { return defaultHeaders_; }
    void setDefaultHeader(std::string_view name, std::string_view value);

    // Watches whether the base address's host can be reached and tells `change` on the main
    // thread while this client lives. The status is found out once, when the callback is set:
    // the host counts as not reachable when the transport cannot resolve its name. A new
    // callback replaces the old one.
    void setReachabilityStatusChangeBlock(ReachabilityStatusChange change);

  private:
    struct ReachabilityWatch {
        ReachabilityStatusChange change;
        std::atomic<bool> live{true};
    };
    void stopWatching();

    const std::string baseAddress_;
    const std::shared_ptr<HttpTransport> transport_;
    HttpHeaders defaultHeaders_;
    std::shared_ptr<ReachabilityWatch> watch_;
};

}  // namespace platform

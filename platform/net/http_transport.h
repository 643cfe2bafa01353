#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/net/http_request.h"

namespace platform {

// A reply as it came: its status, its Content-Type header as sent ("" when there was none) and
// its body, decoded from gzip when it came compressed.
struct HttpResponse {
    int statusCode = 0;
    std::string contentType;
    std::string body;
};

// A reply, or why there is none.
using HttpResult = std::variant<HttpResponse, Error>;

enum class NetworkReachabilityStatus { notReachable, reachable };

// A transfer in flight.
class HttpTransfer {
  public:
    virtual ~HttpTransfer() = default;
    // Aborts the transfer. Its completion is not called if it has not begun; one that had
    // already begun on another thread still runs to its end.
    virtual void cancel() = 0;
};

// What carries requests over the network. The program uses the process's transport (below);
// tests install one that records requests and answers them on cue.
class HttpTransport {
  public:
    using Completion = std::function<void(HttpResult)>;
    using ReachabilityCompletion = std::function<void(NetworkReachabilityStatus)>;

    virtual ~HttpTransport() = default;

    // Starts `request`. `completion` is called once, on a thread of the transport's choosing and
    // never from within start(), unless the transfer is cancelled first.
    virtual std::shared_ptr<HttpTransfer> start(const HttpRequest& request,
                                                Completion completion) = 0;

    // Finds out once whether `host` can be reached; `completion` runs on any thread.
    virtual void checkReachability(const std::string& host, ReachabilityCompletion completion) = 0;
};

// The process's transport: the one installed, else a shared transport over the network.
std::shared_ptr<HttpTransport> httpTransport();

// Installs `transport` for the process; nullptr returns to the network. Clients and operations
// take the transport when they are made, so ones made earlier keep theirs.
void setHttpTransport(std::shared_ptr<HttpTransport> transport);

}  // namespace platform

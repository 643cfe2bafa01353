#pragma once

#include <memory>

#include "platform/net/http_request.h"
#include "platform/net/http_transport.h"

namespace platform {

// Sends `request` and waits for its reply, for work on a thread of its own (a check that runs
// off the main thread). The request's time-out bounds the wait; a transfer that the transport
// drops without an answer (it shut down) gives an error. The main thread must never wait on the
// network: there it sends nothing and answers an error, with a log line.
HttpResult fetchBlocking(const HttpRequest& request,
                         std::shared_ptr<HttpTransport> transport = httpTransport());

}  // namespace platform

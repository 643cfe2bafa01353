/*
 * Builds requests for one base address with default headers filled in, and reports once whether
 * the address's host can be reached. The status goes from the transport's callback through the
 * main run loop to the user's callback. A shared watch holds that callback and a live flag, so an
 * answer that arrives late is dropped.
 */
#include "platform/net/http_client.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/default_headers.h"
#include "platform/net/url_resolution.h"

namespace platform {

HttpClient::HttpClient(std::string baseAddress, std::shared_ptr<HttpTransport> transport)
    : baseAddress_(std::move(baseAddress)), transport_(std::move(transport)) {
    setDefaultHeader("Accept-Language",
                     acceptLanguageValue(preferredLanguages(LocaleEnvironment::current())));
    setDefaultHeader("User-Agent", userAgentValue(Bundle::main(), currentDevice()));
}

HttpClient::~HttpClient() {
    stopWatching();
}

HttpRequest HttpClient::requestWithMethod(std::string_view method,
                                          std::string_view pathAndQuery) const {
    // The headers are copied into the request, so a later setDefaultHeader affects only requests
    // built after it.
    HttpRequest request(std::string(method), resolveUrl(baseAddress_, pathAndQuery));
    for (const auto& [name, value] : defaultHeaders_)
        request.setHeader(name, value);
    return request;
}

void HttpClient::setDefaultHeader(std::string_view name, std::string_view value) {
    defaultHeaders_.set(name, value);
}

void HttpClient::setReachabilityStatusChangeBlock(ReachabilityStatusChange change) {
    stopWatching();
    // An empty callback just ends the watch before it.
    if (!change) return;
    auto watch = std::make_shared<ReachabilityWatch>();
    watch->change = std::move(change);
    watch_ = watch;
    // The lambdas hold the watch and not the client, which may be destroyed before the lookup
    // answers.
    transport_->checkReachability(hostOfUrl(baseAddress_),
                                  [watch](NetworkReachabilityStatus status) {
                                      RunLoop::main().post([watch, status] {
                                          // Tested on the main thread, where the client is used
                                          // too, so stopWatching cannot slip in between the test
                                          // and the call.
                                          if (watch->live.load()) watch->change(status);
                                      });
                                  });
}

void HttpClient::stopWatching() {
    if (watch_) watch_->live.store(false);
    watch_.reset();
}

}  // namespace platform

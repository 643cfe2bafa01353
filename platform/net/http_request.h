#pragma once

#include <string>
#include <string_view>

#include "platform/net/http_headers.h"

namespace platform {

// What a transfer waits for when its request sets no time-out of its own, in seconds.
inline constexpr double kDefaultTimeoutInterval = 60.0;

// One HTTP request: a method ("GET", "POST"), an absolute URL, header fields, a time-out and,
// for a POST, a body. A POST without a body of its own sends an empty one; its data, if any, is
// then in the URL's query.
class HttpRequest {
public:
    HttpRequest(std::string method, std::string url)
        : method_(std::move(method)), url_(std::move(url)) {}

    const std::string& method() const noexcept { return method_; }
    const std::string& url() const noexcept { return url_; }

    const HttpHeaders& headers() const noexcept { return headers_; }
    void setHeader(std::string_view name, std::string_view value) { headers_.set(name, value); }

    // The bytes a POST sends, and their type, which goes out as the "Content-Type" header.
    const std::string& body() const noexcept { return body_; }
    void setBody(std::string body, std::string_view contentType) {
        body_ = std::move(body);
        setHeader("Content-Type", contentType);
    }

    // Seconds the transfer may wait: for its connection, and then for each next byte of the
    // reply, so a slow reply that keeps coming is never cut off; 0 (the default) leaves it to
    // the transport's kDefaultTimeoutInterval.
    double timeoutInterval() const noexcept { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    // The time-out that applies: the request's own when it is positive, else the default.
    double effectiveTimeoutInterval() const noexcept {
        return timeoutInterval_ > 0 ? timeoutInterval_ : kDefaultTimeoutInterval;
    }

private:
    std::string method_;
    std::string url_;
    HttpHeaders headers_;
    std::string body_;
    double timeoutInterval_ = 0;
};

}  // namespace platform

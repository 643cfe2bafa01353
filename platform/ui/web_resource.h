#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/graphics/image.h"
#include "platform/net/http_transport.h"

namespace platform {

// The domain of the errors a web view reports, and their codes.
inline constexpr const char* kWebErrorDomain = "platform.web";
enum class WebErrorCode : int {
    cancelled = 1,      // another load took the place of this one
    unsupportedUrl,     // not an http or https address
    pageTooLarge,       // the page passed kMaxPageBytes
    cannotShowContent,  // neither HTML nor plain text
};
Error webError(WebErrorCode code, std::string description);

// What one page and one image may weigh.
inline constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kMaxImageBytes = 4 * 1024 * 1024;
inline constexpr int kMaxImageSide = 4096;

// The HTML a page's reply shows, whatever its status (an error page is a page too): its body
// when it is HTML or comes without a type, plain text shown as it is; else why it cannot be.
std::variant<std::string, Error> pageOf(const HttpResult& reply);

// The picture an image's reply holds: a PNG of at most kMaxImageSide pixels a side, sent with a
// status of 200 to 299. Anything else gives nothing, with a log line naming `url`.
std::optional<Image> imageOf(const HttpResult& reply, const std::string& url);

}  // namespace platform

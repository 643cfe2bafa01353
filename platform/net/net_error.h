#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/error.h"

namespace platform {

// The domain of the errors the HTTP client reports.
inline constexpr std::string_view kNetErrorDomain = "platform.net";

enum class NetErrorCode : int {
    timedOut = 1,             // no connection, or a pause in the reply, as long as the time-out
    cannotFindHost,           // the host name does not resolve
    cannotConnect,            // nothing accepts the connection (refused, unreachable)
    transferFailed,           // any other failure of the transfer itself (TLS, reset, bad URL)
    bodyTooLarge,             // the reply's body passed the transport's size cap
    unacceptableStatus,       // a status outside 200 to 299
    unacceptableContentType,  // not one of the JSON content types
    cannotParseBody,          // the body is not JSON
    redirectRefused,          // a redirect from https down to http
};

inline Error netError(NetErrorCode code, std::string description) {
    return Error{std::string(kNetErrorDomain), static_cast<int>(code), std::move(description)};
}

inline bool isNetError(const Error& error, NetErrorCode code) {
    return error.is(kNetErrorDomain, static_cast<int>(code));
}

}  // namespace platform

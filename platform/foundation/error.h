#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// What went wrong, as a value handed across module boundaries: the domain that reports it, a code
// within that domain, and a description a log line can show ("Failed: " + description).
struct Error {
    std::string domain;
    int code = 0;
    std::string localizedDescription;

    bool is(std::string_view inDomain, int withCode) const noexcept {
        return domain == inDomain && code == withCode;
    }

    friend bool operator==(const Error&, const Error&) = default;
};

// Prints "domain code: description" (test failure messages read it).
inline std::ostream& operator<<(std::ostream& out, const Error& error) {
    return out << error.domain << ' ' << error.code << ": " << error.localizedDescription;
}

}  // namespace platform

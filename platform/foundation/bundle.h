#pragma once

#include <string_view>

namespace platform {

// Facts about the application itself, as the platform's main bundle would state them.
struct Bundle {
    std::string_view executableName;  // "kestrix"
    std::string_view version;         // the build's version, e.g. "1.0.0"
    std::string_view displayName;     // "Kestrix", the name shown to the user

    static const Bundle& main();
};

}  // namespace platform

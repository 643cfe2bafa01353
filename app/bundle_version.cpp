/*
 * Picks the version text: an override wins, then a non-empty environment variable, then the
 * bundle's own.
 */
#include "app/bundle_version.h"

#include <cstdlib>

#include "platform/foundation/bundle.h"

namespace {

// The static sits in a function so that it is built at its first use.
std::optional<std::string>& overridden() {
    static std::optional<std::string> version;
    return version;
}

}  // namespace

std::string bundleVersion() {
    if (overridden()) return *overridden();
    if (const char* version = std::getenv("KESTRIX_BUNDLE_VERSION"); version && *version) {
        return version;
    }
    return std::string(platform::Bundle::main().version);
}

void overrideBundleVersion(std::optional<std::string> version) {
    overridden() = std::move(version);
}

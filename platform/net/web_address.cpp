/*
 * Takes addresses apart by plain text search and joins a page's references to its base. urlScheme
 * decides whether a text is absolute, and both isHttpAddress and resolveWebReference build on it.
 * The string_view results point into the caller's text, which must outlive them.
 */
#include "platform/net/web_address.h"

#include "platform/net/url_resolution.h"

namespace platform {
namespace {

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string_view urlScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    // A "/", "?" or "#" before the colon ends the scan, so "a/b:c" has no scheme and counts as a
    // relative path.
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(url[i], i == 0)) return {};
    }
    return url.substr(0, colon);
}

bool isHttpAddress(std::string_view url) {
    const std::string_view scheme = urlScheme(url);
    if (scheme != "http" && scheme != "https") return false;
    return url.substr(scheme.size()).starts_with("://") && !hostOfUrl(url).empty();
}

std::string_view withoutFragment(std::string_view url) {
    return url.substr(0, url.find('#'));
}

std::string resolveWebReference(std::string_view base, std::string_view reference) {
    if (reference.empty()) return std::string(withoutFragment(base));
    if (reference.starts_with('#'))
        return std::string(withoutFragment(base)) + std::string(reference);
    if (!urlScheme(reference).empty() || reference.starts_with('/') || reference.starts_with('?')) {
        return resolveUrl(withoutFragment(base), reference);
    }
    // A relative path: the base's folder, then the reference.
    const std::string_view path = base.substr(0, base.find_first_of("?#"));
    const auto authorityStart = path.find("//");
    const auto pathStart =
        authorityStart == std::string_view::npos ? 0 : path.find('/', authorityStart + 2);
    if (pathStart == std::string_view::npos)
        return std::string(path) + "/" + std::string(reference);
    return std::string(path.substr(0, path.rfind('/') + 1)) + std::string(reference);
}

}  // namespace platform

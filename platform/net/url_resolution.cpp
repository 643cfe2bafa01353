/*
 * Resolves a reference against a base URL and extracts a URL's host, working on the text alone.
 * Both rest on split(), whose parts are views into the text it was given, so that text must
 * outlive them. Nothing is checked for validity or decoded.
 */
#include "platform/net/url_resolution.h"

namespace platform {
namespace {

struct UrlParts {
    std::string_view scheme;     // "http", without ":"
    std::string_view authority;  // "host:port", without "//"
    std::string_view path;       // "/a/b"
};

UrlParts split(std::string_view url) {
    UrlParts parts;
    const auto colon = url.find(':');
    const auto firstDelimiter = url.find_first_of("/?#");
    // A colon counts only before the first delimiter, so the one in "/a:b" starts no scheme. With
    // no delimiter, npos is larger than any position.
    if (colon != std::string_view::npos && colon < firstDelimiter) {
        parts.scheme = url.substr(0, colon);
        url.remove_prefix(colon + 1);
    }
    if (url.starts_with("//")) {
        url.remove_prefix(2);
        const auto authorityEnd = url.find_first_of("/?#");
        parts.authority = url.substr(0, authorityEnd);
        url.remove_prefix(authorityEnd == std::string_view::npos ? url.size() : authorityEnd);
    }
    parts.path = url.substr(0, url.find_first_of("?#"));
    return parts;
}

bool hasScheme(std::string_view reference) {
    const auto colon = reference.find(':');
    return colon != std::string_view::npos && colon > 0 && colon < reference.find_first_of("/?#");
}

}  // namespace

std::string resolveUrl(std::string_view base, std::string_view reference) {
    if (hasScheme(reference)) return std::string(reference);
    const UrlParts parts = split(base);
    const std::string scheme = std::string(parts.scheme) + ":";
    if (reference.starts_with("//")) return scheme + std::string(reference);

    const std::string origin = scheme + "//" + std::string(parts.authority);
    if (reference.starts_with('/')) return origin + std::string(reference);
    std::string folder(parts.path.empty() ? "/" : parts.path);
    if (reference.starts_with('?') || reference.empty())
        return origin + folder + std::string(reference);
    if (!folder.ends_with('/')) folder += '/';
    return origin + folder + std::string(reference);
}

std::string hostOfUrl(std::string_view url) {
    std::string_view host = split(url).authority;
    // User information goes first, as its colon would pass for the port's: "u:p@h:80" becomes
    // "h:80", then "h".
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // An IPv6 host has colons of its own, so the closing bracket ends it: in "[::1]:80" that is at
    // 4, which gives the three characters "::1".
    if (host.starts_with('[')) return std::string(host.substr(1, host.find(']') - 1));
    return std::string(host.substr(0, host.find(':')));
}

}  // namespace platform

#pragma once

#include <string>
#include <string_view>

namespace platform {

// The scheme of an absolute URL as written, letter case kept ("HTTP" for "HTTP://x"); "" when
// the text does not start with one.
std::string_view urlScheme(std::string_view url);

// True for an address that may be fetched from the web: the scheme "http" or "https", written in
// lower case exactly, and a host.
bool isHttpAddress(std::string_view url);

// The URL without its fragment ("#..."), if any.
std::string_view withoutFragment(std::string_view url);

// The absolute URL that a reference on a web page names, read against the page's base URL as a
// browser reads it: a relative path follows the base's folder (the base's path up to its last
// "/"), "?q" replaces the base's query, "#f" keeps the base and replaces its fragment, and an
// absolute URL or a path from the root stands as in resolveUrl. Dot segments are left as they
// are.
std::string resolveWebReference(std::string_view base, std::string_view reference);

}  // namespace platform

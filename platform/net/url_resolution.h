#pragma once

#include <string>
#include <string_view>

namespace platform {

// The absolute URL that `reference` names when read against the absolute URL `base`:
// - an absolute URL ("https://other/x") stands as it is, and "//host/x" takes the base's scheme;
// - a path from the root ("/a/b?q") replaces the base's path, query and fragment;
// - a query ("?q") replaces the base's query;
// - any other path ("a/b?q") follows the base's path, which counts as a folder: a base of
//   "http://h/api" and "x?q" give "http://h/api/x?q".
// The reference's query is kept byte for byte; nothing is escaped. Dot segments are left for the
// transport to normalise.
std::string resolveUrl(std::string_view base, std::string_view reference);

// The host of an absolute URL, without port, user information or IPv6 brackets; "" when there
// is none.
std::string hostOfUrl(std::string_view url);

}  // namespace platform

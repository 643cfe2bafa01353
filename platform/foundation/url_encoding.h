#pragma once

#include <string>
#include <string_view>

namespace platform {

// Percent-encodes every byte of `text` but the unreserved characters of URLs (letters, digits,
// '-', '.', '_', '~'), so the text can stand as one value in a URL's query: it cannot end the
// value, add a parameter or change the path.
std::string percentEncoded(std::string_view text);

}  // namespace platform

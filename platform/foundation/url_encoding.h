#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Percent-encodes every byte of `text` but the unreserved characters of URLs (letters, digits,
// '-', '.', '_', '~'), so the text can stand as one value in a URL's query: it cannot end the
// value, add a parameter or change the path.
std::string percentEncoded(std::string_view text);

// Replaces each percent escape ("%20") with the byte it stands for and reads the result as UTF-8;
// '+' stays a plus sign. Nullopt when a '%' is not followed by two hexadecimal digits or the
// bytes are not valid UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace platform

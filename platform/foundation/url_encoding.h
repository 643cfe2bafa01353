#pragma once

#include <functional>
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

// Calls `visit` with each part of a query ("a=1&b=2"), in order and as written, not decoded:
// the text before the part's first '=', and the text after it, or nullopt without a '='.
using QueryPartVisitor =
    std::function<void(std::string_view name, std::optional<std::string_view> afterEquals)>;
void forEachQueryPart(std::string_view query, const QueryPartVisitor& visit);

}  // namespace platform

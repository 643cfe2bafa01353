#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// The items as "name=value" parts joined by "&", each name and value percent-encoded (see
// percentEncoded): a URL's query, or a body of type "application/x-www-form-urlencoded".
std::string queryText(const QueryItems& items);

// The value of the first `key` in the query of `url` (after its "?", up to any "#"), with its
// percent escapes decoded as percentDecoded does ("+" stays a plus sign); nullopt when the key is
// absent or its value holds a broken escape or is not UTF-8. Keys are compared exactly.
std::optional<std::string> queryValue(std::string_view url, std::string_view key);

}  // namespace platform

/*
 * Builds a query from name and value pairs, and finds one key's value in a URL, decoding only the
 * value that matched.
 */
#include "platform/net/url_query.h"

#include "platform/foundation/url_encoding.h"

namespace platform {

std::string queryText(const QueryItems& items) {
    std::string text;
    for (const auto& [name, value] : items) {
        // Each part adds at least "=", so the text is empty only before the first one.
        if (!text.empty()) text += '&';
        text += percentEncoded(name) + '=' + percentEncoded(value);
    }
    return text;
}

std::optional<std::string> queryValue(std::string_view url, std::string_view key) {
    const std::size_t question = url.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    std::optional<std::string_view> firstValue;
    bool found = false;
    forEachQueryPart(query, [&](std::string_view name, std::optional<std::string_view> value) {
        // Later parts are still visited after a match, so this keeps the first: for "a",
        // "?a=1&a=2" gives "1".
        if (found || name != key) return;
        found = true;
        firstValue = value.value_or(std::string_view());
    });
    return found ? percentDecoded(*firstValue) : std::nullopt;
}

}  // namespace platform

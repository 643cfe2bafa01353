#include "app/launch_url.h"

#include "platform/foundation/json_value.h"
#include "platform/foundation/url_encoding.h"

namespace {

constexpr size_t kExpectedQueryKeys = 6;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeCharacter(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Printable ASCII but the space.
bool standsInAURL(char c) {
    return c > ' ' && c < '\x7f';
}

}  // namespace

std::optional<URLParts> splitURL(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(url[0])) {
        return std::nullopt;
    }
    for (const char c : url.substr(0, colon)) {
        if (!isSchemeCharacter(c)) return std::nullopt;
    }
    for (const char c : url) {
        if (!standsInAURL(c)) return std::nullopt;
    }
    URLParts parts{url.substr(0, colon), std::nullopt, std::nullopt};
    std::string_view beforeFragment = url.substr(colon + 1);
    if (const size_t hash = beforeFragment.find('#'); hash != std::string_view::npos) {
        parts.fragment = beforeFragment.substr(hash + 1);
        beforeFragment = beforeFragment.substr(0, hash);
    }
    if (const size_t question = beforeFragment.find('?'); question != std::string_view::npos) {
        parts.query = beforeFragment.substr(question + 1);
    }
    return parts;
}

QueryDictionary parseQueryString(std::string_view query) {
    QueryDictionary dictionary;
    dictionary.reserve(kExpectedQueryKeys);
    while (!query.empty()) {
        const size_t ampersand = query.find('&');
        const std::string_view part = query.substr(0, ampersand);
        query =
            ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);

        const size_t equals = part.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view afterKey = part.substr(equals + 1);
        auto key = platform::percentDecoded(part.substr(0, equals));
        auto value = platform::percentDecoded(afterKey.substr(0, afterKey.find('=')));
        if (!key || !value) continue;
        dictionary.insert_or_assign(std::move(*key), std::move(*value));
    }
    return dictionary;
}

int integerReading(std::string_view text) {
    // The JSON value's reader of texts reads numbers exactly this way.
    return platform::Json(text).intValue();
}

/*
 * Takes URL text apart in two steps: splitURL checks it and cuts it into views, then
 * parseQueryString decodes one piece into strings of its own. The views point into the caller's
 * text, which must outlive them, while the dictionary owns what it holds. Cutting comes before
 * decoding, so a percent-encoded '#' or '=' stays data and splits nothing.
 */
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
    // Where char is signed, bytes beyond ASCII are negative and fail the first test; where it is
    // unsigned, they fail the second.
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
    // The fragment is cut off first, so a '?' behind the '#' starts no query: "a:b#c?d" has the
    // fragment "c?d" and no query.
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
    platform::forEachQueryPart(
        query, [&](std::string_view name, std::optional<std::string_view> afterEquals) {
            if (!afterEquals) return;
            auto key = platform::percentDecoded(name);
            // Without a second '=' find gives npos, and substr then keeps the whole value.
            auto value = platform::percentDecoded(afterEquals->substr(0, afterEquals->find('=')));
            if (!key || !value) return;
            dictionary.insert_or_assign(std::move(*key), std::move(*value));
        });
    return dictionary;
}

int integerReading(std::string_view text) {
    // The JSON value's reader of texts reads numbers exactly this way.
    return platform::Json(text).intValue();
}

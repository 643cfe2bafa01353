#include "platform/net/url_query.h"

#include "platform/foundation/url_encoding.h"

namespace platform {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace

std::string queryText(const QueryItems& items) {
    std::string text;
    for (const auto& [name, value] : items) {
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
    while (!query.empty()) {
        const std::size_t ampersand = query.find('&');
        const std::string_view part = query.substr(0, ampersand);
        query =
            ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);
        const std::size_t equals = part.find('=');
        const std::string_view name = part.substr(0, equals);
        if (name != key) continue;
        return percentDecoded(equals == std::string_view::npos ? std::string_view()
                                                               : part.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace platform

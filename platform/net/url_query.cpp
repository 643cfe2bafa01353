#include "platform/net/url_query.h"

#include "platform/foundation/url_encoding.h"

namespace platform {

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

/*
 * Reduces a Content-Type header to its bare media type and matches that against a fixed list.
 */
#include "platform/net/json_content_type.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

std::string mediaType(std::string_view contentType) {
    std::string_view type = contentType.substr(0, contentType.find(';'));
    const auto first = type.find_first_not_of(" \t");
    // An empty or all-blank type ends here, since substr would throw on npos.
    if (first == std::string_view::npos) return "";
    // For " text/json " the first kept index is 1 and the last is 9, giving 9 characters.
    type = type.substr(first, type.find_last_not_of(" \t") - first + 1);
    std::string lowered(type);
    std::ranges::transform(lowered, lowered.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return lowered;
}

bool isJsonContentType(std::string_view contentType) {
    static constexpr std::array<std::string_view, 3> kJsonTypes = {"application/json", "text/json",
                                                                   "text/javascript"};
    // The whole type must match, so "application/problem+json" is refused.
    return std::ranges::find(kJsonTypes, mediaType(contentType)) != kJsonTypes.end();
}

}  // namespace platform

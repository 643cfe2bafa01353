/*
 * Keeps header fields in a small ordered list and cleans names and values as they are stored. Both
 * set and value search it from the front with sameName, so a name has at most one field.
 */
#include "platform/net/http_headers.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {
namespace {

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The comparison needs the unsigned byte: as a negative char, each byte of a UTF-8 letter
    // would fall below 0x20 and be stripped.
    return byte < 0x20 || byte == 0x7f;
}

// A header name is a token: letters, digits and a few marks, nothing else.
bool isTokenCharacter(char c) {
    static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string withoutControlCharacters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::ranges::copy_if(text, std::back_inserter(kept), [](char c) { return !isControl(c); });
    return kept;
}

void HttpHeaders::set(std::string_view name, std::string_view value) {
    std::string cleanName;
    std::ranges::copy_if(name, std::back_inserter(cleanName), isTokenCharacter);
    // A name with no token characters, such as ": ", leaves nothing to store, and the field is
    // dropped silently.
    if (cleanName.empty()) return;
    std::string cleanValue = withoutControlCharacters(value);
    const auto found = std::ranges::find_if(
        fields_, [&](const HttpHeader& field) { return sameName(field.name, cleanName); });
    if (found != fields_.end()) {
        // Only the value changes; the field keeps its place and the spelling first used for its
        // name.
        found->value = std::move(cleanValue);
    } else {
        fields_.push_back({std::move(cleanName), std::move(cleanValue)});
    }
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const {
    // The name is looked up as given, without the cleaning that set applies.
    const auto found = std::ranges::find_if(
        fields_, [&](const HttpHeader& field) { return sameName(field.name, name); });
    if (found == fields_.end()) return std::nullopt;
    return found->value;
}

}  // namespace platform

/*
 * Writes bytes as percent escapes, reads them back, and splits a query into names and values. The
 * splitter passes on the raw text, so a caller decodes each piece after the split; decoding first
 * would turn an escaped '&' or '=' into a separator.
 */
#include "platform/foundation/url_encoding.h"

#include <simdjson.h>

namespace platform {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The value of a hexadecimal digit, or -1.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char byte : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would index outside kHex.
        const auto c = static_cast<unsigned char>(byte);
        if (isUnreserved(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // A digit past the end counts as invalid, so "%4" at the end of the text fails.
        const int high = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexDigitValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked on the whole result because one character may span several escapes, as in "%C3%A9".
    if (!simdjson::validate_utf8(decoded)) return std::nullopt;
    return decoded;
}

void forEachQueryPart(std::string_view query, const QueryPartVisitor& visit) {
    // "a&&b" gives an empty part in the middle, while a trailing '&' adds none.
    while (!query.empty()) {
        const std::size_t ampersand = query.find('&');
        const std::string_view part = query.substr(0, ampersand);
        query =
            ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);
        // "a=b=c" gives "a" and "b=c"; "a=" gives an empty value, not nullopt.
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) {
            visit(part, std::nullopt);
        } else {
            visit(part.substr(0, equals), part.substr(equals + 1));
        }
    }
}

}  // namespace platform

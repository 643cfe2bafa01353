/*
 * Decides from an Accept-Encoding header whether a reply may be gzipped, and compresses a whole
 * buffer in one zlib call. The header is taken apart with views into the caller's text, so nothing
 * is copied: offers are split at commas, then the coding is parted from its parameters at the
 * first semicolon.
 */
#include "tools/sample-server/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sample {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // the largest window, with a gzip wrapper
constexpr int kMemoryLevel = 8;
// Replies go over loopback, where time matters more than bytes.
constexpr int kLevel = Z_BEST_SPEED;

// The casts are needed because isspace is undefined for the negative values a plain char can hold.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Only the header's side is lowered, as the literal is lower case already. Lengths must match too,
// so "x-gzip" is refused.
bool isGzipCoding(std::string_view coding) {
    return std::ranges::equal(coding, std::string_view("gzip"), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// The q parameter of one offered coding ("gzip;q=0.5"), 1 when it has none.
double quality(std::string_view parameters) {
    while (!parameters.empty()) {
        const size_t semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        if (parameter.starts_with("q=") || parameter.starts_with("Q=")) {
            double q = 0;
            const std::string_view number = parameter.substr(2);
            const auto result = std::from_chars(number.data(), number.data() + number.size(), q);
            // A value that can't be read counts as 0, which refuses the coding.
            return result.ec == std::errc() ? q : 0.0;
        }
        if (semicolon == std::string_view::npos) break;
        parameters.remove_prefix(semicolon + 1);
    }
    return 1.0;
}

}  // namespace

// The first gzip entry decides and later ones are not looked at. "deflate, GZIP;q=0.5" gives true;
// "gzip;q=0" and an empty header give false.
bool acceptsGzip(std::string_view acceptEncoding) {
    while (!acceptEncoding.empty()) {
        const size_t comma = acceptEncoding.find(',');
        const std::string_view offer = acceptEncoding.substr(0, comma);
        const size_t semicolon = offer.find(';');
        const bool gzip = isGzipCoding(trimmed(offer.substr(0, semicolon)));
        if (gzip) {
            return semicolon == std::string_view::npos || quality(offer.substr(semicolon + 1)) > 0;
        }
        if (comma == std::string_view::npos) break;
        acceptEncoding.remove_prefix(comma + 1);
    }
    return false;
}

std::optional<std::string> gzipCompress(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound gives the largest size one finishing pass can need with these settings, so a
    // single deflate call is enough and no output loop is required. It has to come after
    // deflateInit2, whose settings it reads.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    // zlib's interface is not const-correct; it only reads the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound to the bytes written. The stream is then freed before the
    // result is checked, so the failing path releases zlib's memory too.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace sample

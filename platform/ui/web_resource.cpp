/*
 * Turns HTTP replies into what a web page can show: HTML or an error for the page, a picture or
 * nothing for an image. A transport error is dealt with first in both. For an image, the status,
 * the byte count and the size stated in the header are checked before the data goes to the
 * decoder.
 */
#include "platform/ui/web_resource.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/net/json_content_type.h"

namespace platform {
namespace {

// The escape \x89 ends at the P, which is no hex digit, and there is no zero byte inside, so the
// view covers all 8 bytes.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The first byte is the most significant: 0, 0, 1, 2 gives 1 * 256 + 2 = 258. Four bytes fill the
// result; with more, the earliest would be shifted out.
std::uint32_t bigEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set all the higher bits.
    for (const char byte : bytes)
        value = (value << 8) | static_cast<unsigned char>(byte);
    return value;
}

// The pixel size a PNG's header states, before anything is decoded.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view data) {
    // The signature, then the header chunk: its length, "IHDR", the width and the height.
    if (data.size() < 24 || !data.starts_with(kPngSignature) || data.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    // The width starts at 16, after 8 bytes of signature, 4 of length and 4 of chunk type; the
    // height ends at 24, the least size accepted above.
    return std::pair{bigEndian(data.substr(16, 4)), bigEndian(data.substr(20, 4))};
}

// A single pass over the input, so the ampersands it writes are not escaped again. Quotes stay as
// they are, since pageOf() puts the result between tags and not inside an attribute.
std::string escaped(std::string_view text) {
    std::string html;
    for (const char c : text) {
        switch (c) {
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '&':
                html += "&amp;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

}  // namespace

Error webError(WebErrorCode code, std::string description) {
    return Error{kWebErrorDomain, static_cast<int>(code), std::move(description)};
}

std::variant<std::string, Error> pageOf(const HttpResult& reply) {
    if (const auto* error = std::get_if<Error>(&reply)) return *error;
    const auto& response = std::get<HttpResponse>(reply);
    // The limit itself is allowed: a body of exactly 2,097,152 bytes is shown, one byte more is
    // not.
    if (response.body.size() > kMaxPageBytes) {
        return webError(WebErrorCode::pageTooLarge,
                        "The page is larger than " + std::to_string(kMaxPageBytes) + " bytes");
    }
    const std::string type = mediaType(response.contentType);
    if (type.empty() || type == "text/html" || type == "application/xhtml+xml") {
        return response.body;
    }
    if (type == "text/plain") return "<pre>" + escaped(response.body) + "</pre>";
    return webError(WebErrorCode::cannotShowContent, "A page of type " + type + " is not shown");
}

std::optional<Image> imageOf(const HttpResult& reply, const std::string& url) {
    // Logs the reason and returns nullopt, so each check below can refuse in one return statement.
    const auto refuse = [&](const std::string& why) {
        log("Web page: the image " + url + " is not shown: " + why);
        return std::nullopt;
    };
    if (const auto* error = std::get_if<Error>(&reply)) return refuse(error->localizedDescription);
    const auto& response = std::get<HttpResponse>(reply);
    if (response.statusCode < 200 || response.statusCode > 299) {
        return refuse("status " + std::to_string(response.statusCode));
    }
    if (response.body.size() > kMaxImageBytes) return refuse("it is too large");
    const auto size = pngSize(response.body);
    if (!size) return refuse("it is not a PNG image");
    // Judged from the header alone, so a small file that states a huge picture is turned away
    // before decoding. A side of 4096 passes, 4097 does not.
    if (size->first == 0 || size->second == 0 || size->first > kMaxImageSide ||
        size->second > kMaxImageSide) {
        return refuse("it is " + std::to_string(size->first) + " x " +
                      std::to_string(size->second) + " pixels");
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.body.data());
    auto image = Image::fromPNGData(std::span(bytes, response.body.size()));
    if (!image) return refuse("it cannot be read");
    return image;
}

}  // namespace platform

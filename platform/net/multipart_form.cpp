/*
 * Collects form parts in memory and writes them out as one multipart body. Adding a part only
 * appends it to a list. encode() then draws a boundary that no part's data contains, writes the
 * parts in the order added and returns the body with the content type naming that boundary, so the
 * two must be sent together. Encoding leaves the list as it is, and a second call draws a new
 * boundary.
 */
#include "platform/net/multipart_form.h"

#include "platform/foundation/random_bytes.h"
#include "platform/net/http_headers.h"

namespace platform {
namespace {

constexpr std::size_t kBoundaryRandomBytes = 24;

// A name as it may stand between the quotes of a Content-Disposition header.
std::string quotable(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '"':
                quoted += "%22";
                break;
            case '\r':
                quoted += "%0D";
                break;
            case '\n':
                quoted += "%0A";
                break;
            default:
                quoted += c;
        }
    }
    return quoted;
}

}  // namespace

void MultipartForm::addField(std::string name, std::string value) {
    // The empty file name and content type make encode() leave out the filename attribute and the
    // Content-Type line.
    parts_.push_back({std::move(name), {}, {}, std::move(value)});
}

void MultipartForm::addFile(std::string name, std::string fileName, std::string contentType,
                            std::string data) {
    parts_.push_back(
        {std::move(name), std::move(fileName), std::move(contentType), std::move(data)});
}

bool MultipartForm::appearsIn(std::string_view boundary) const {
    for (const Part& part : parts_) {
        if (part.data.find(boundary) != std::string::npos) return true;
    }
    return false;
}

MultipartForm::Encoded MultipartForm::encode() const {
    // A random boundary all but never occurs in the parts; drawing again makes it never.
    std::string boundary;
    do {
        boundary = "kx-" + randomUrlSafeText(kBoundaryRandomBytes);
    } while (appearsIn(boundary));

    std::string body;
    for (const Part& part : parts_) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quotable(part.name) + "\"";
        if (!part.fileName.empty()) body += "; filename=\"" + quotable(part.fileName) + "\"";
        body += "\r\n";
        if (!part.contentType.empty())
            body += "Content-Type: " + withoutControlCharacters(part.contentType) + "\r\n";
        // The empty line ends the part's headers. The data follows unescaped, and the line break
        // after it belongs to the next boundary, not to the data.
        body += "\r\n";
        body += part.data;
        body += "\r\n";
    }
    // The two closing dashes mark the end of the body; a form without parts consists of this line
    // alone.
    body += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}

}  // namespace platform

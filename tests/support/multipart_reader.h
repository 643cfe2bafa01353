#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kxtest {

// One part of a multipart/form-data body as it was sent.
struct SentPart {
    std::vector<std::string> headers;
    std::string data;

    // A parameter of the Content-Disposition header ("name", "filename"), unquoted.
    std::optional<std::string> disposition(const std::string& parameter) const {
        for (const auto& header : headers) {
            if (!header.starts_with("Content-Disposition: form-data")) continue;
            const std::string marker = "; " + parameter + "=\"";
            const auto at = header.find(marker);
            if (at == std::string::npos) return std::nullopt;
            const auto start = at + marker.size();
            return header.substr(start, header.find('"', start) - start);
        }
        return std::nullopt;
    }
    std::string name() const { return disposition("name").value_or(""); }
};

// The parts of a multipart body, read by the boundary that `contentType` names; a test failure
// where the body does not keep the form's framing.
inline std::vector<SentPart> readMultipart(const std::string& contentType,
                                           const std::string& body) {
    const std::string prefix = "multipart/form-data; boundary=";
    EXPECT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
    if (contentType.rfind(prefix, 0) != 0) return {};
    const std::string delimiter = "--" + contentType.substr(prefix.size());
    std::vector<SentPart> parts;
    EXPECT_EQ(body.rfind(delimiter + "\r\n", 0), 0u);
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = body.find(delimiter, at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "the body has no closing delimiter";
            return parts;
        }
        at = found + delimiter.size();
        if (body.compare(at, 4, "--\r\n") == 0) {
            EXPECT_EQ(at + 4, body.size()) << "nothing follows the closing delimiter";
            return parts;
        }
        at += 2;  // the line break after the delimiter
        SentPart part;
        for (std::size_t end = body.find("\r\n", at); end != at && end != std::string::npos;
             end = body.find("\r\n", at)) {
            part.headers.push_back(body.substr(at, end - at));
            at = end + 2;
        }
        at += 2;
        const std::size_t next = body.find("\r\n" + delimiter, at);
        part.data = body.substr(at, next - at);
        parts.push_back(part);
        at = next + 2;
    }
}

}  // namespace kxtest

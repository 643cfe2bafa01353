#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A "multipart/form-data" body (RFC 7578): text fields and files, in the order added.
class MultipartForm {
public:
    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string data);

    struct Encoded {
        std::string contentType;  // "multipart/form-data; boundary=..."
        std::string body;
    };
    // The body, under a random boundary that occurs in no part. A quote or a line break in a
    // name or file name is percent-encoded, as browsers send them, so that none can end its
    // header early or add another; a part's content type keeps no control character.
    Encoded encode() const;

private:
    struct Part {
        std::string name;
        std::string fileName;  // empty for a text field
        std::string contentType;
        std::string data;
    };
    bool appearsIn(std::string_view boundary) const;

    std::vector<Part> parts_;
};

}  // namespace platform

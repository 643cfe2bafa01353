#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HttpHeader {
    std::string name;
    std::string value;

    friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// Header fields in the order they were first set. Names compare case-insensitively; setting a
// name again replaces its value in place. Nothing that could end a header line or start another
// gets in: control characters (CR and LF among them) are stripped from values, and names keep
// only the characters a header name may hold.
class HttpHeaders {
  public:
    void set(std::string_view name, std::string_view value);
    std::optional<std::string> value(std::string_view name) const;

    const std::vector<HttpHeader>& fields() const noexcept { return fields_; }
    auto begin() const noexcept { return fields_.begin(); }
    auto end() const noexcept { return fields_.end(); }

  private:
    std::vector<HttpHeader> fields_;
};

// `text` without its control characters (bytes below 0x20, and DEL).
std::string withoutControlCharacters(std::string_view text);

}  // namespace platform

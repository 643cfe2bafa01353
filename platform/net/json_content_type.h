#pragma once

#include <string>
#include <string_view>

namespace platform {

// The media type of a Content-Type header: what precedes any parameters, without surrounding
// blanks, in lower case ("Application/JSON; charset=utf-8" gives "application/json").
std::string mediaType(std::string_view contentType);

// True for the content types a JSON reply may carry: "application/json", "text/json" and
// "text/javascript", with any parameters.
bool isJsonContentType(std::string_view contentType);

}  // namespace platform

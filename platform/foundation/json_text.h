#pragma once

#include <string>
#include <string_view>

namespace platform {

// Appends `text` as a quoted JSON string: quote, backslash and control characters escaped,
// every other byte as it is. For writers of JSON text that do not build Json values.
void appendQuotedJsonText(std::string& out, std::string_view text);

}  // namespace platform

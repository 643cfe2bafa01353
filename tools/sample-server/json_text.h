#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends JSON tokens to a reply being written. The replies are large and hot, so they are
// written straight into one string instead of going through a document model.
namespace sample::json {

void appendInteger(std::string& out, int64_t value);
// `value` with exactly `decimals` (0 to 8) digits after the point, never as -0.
void appendFixed(std::string& out, double value, int decimals);
// `value` with at most `decimals` digits after the point, trailing zeros and point dropped.
void appendTrimmed(std::string& out, double value, int decimals);

}  // namespace sample::json

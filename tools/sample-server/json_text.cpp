/*
 * Formats numbers onto the end of a string with to_chars, which ignores the locale, so the decimal
 * separator is a point on every host.
 */
#include "tools/sample-server/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace sample::json {

void appendInteger(std::string& out, int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

void appendFixed(std::string& out, double value, int decimals) {
    // Half of the last written digit's unit: anything smaller in size rounds to zero.
    static constexpr std::array kHalfUnits{0.5, 0.05, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9};
    const auto places = static_cast<size_t>(std::clamp(decimals, 0, 8));
    // With two decimals -0.004 would print as "-0.00"; being under 0.005 it becomes plain zero
    // first.
    if (std::fabs(value) < kHalfUnits[places]) value = 0.0;
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, static_cast<int>(places));
    out.append(buffer.data(), result.ptr);
}

void appendTrimmed(std::string& out, double value, int decimals) {
    const size_t start = out.size();
    appendFixed(out, value, decimals);
    // Without a point the zeros count: 100 must not become 1. Otherwise 7.50 becomes 7.5 and 7.00
    // becomes 7.
    if (out.find('.', start) == std::string::npos) return;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.') out.pop_back();
}

}  // namespace sample::json

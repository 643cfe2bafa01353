/*
 * Formats a double by working on its decimal text instead of by arithmetic. The digits are cut and
 * rounded as characters, trailing zeros are dropped, and sign, grouping and separator are added
 * last. The symbols are taken at construction, from the environment's locale or from the caller,
 * so formatting itself does not look at the locale.
 */
#include "platform/foundation/number_formatter.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace platform {
namespace {

bool isOdd(char digit) {
    return (digit - '0') % 2 == 1;
}

// Adds one to the last digit of a string of decimal digits, carrying leftwards.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached when the carry runs out of digits: 999 has become 000 and now turns into 1000.
    digits.insert(digits.begin(), '1');
}

std::vector<int> groupSizesFrom(const char* grouping) {
    // The C library's form: one byte per group size, a size of 0 or CHAR_MAX ending the list.
    std::vector<int> sizes;
    // A first byte of 0 or CHAR_MAX gives an empty list, which turns grouping off.
    for (const char* size = grouping; *size > 0 && *size < CHAR_MAX; ++size)
        sizes.push_back(*size);
    return sizes;
}

}  // namespace

NumberSymbols NumberSymbols::current() {
    NumberSymbols symbols;
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) return symbols;
    if (const char* decimal = nl_langinfo_l(RADIXCHAR, locale); decimal && *decimal) {
        symbols.decimalSeparator = decimal;
    }
    if (const char* thousands = nl_langinfo_l(THOUSEP, locale)) {
        symbols.groupingSeparator = thousands;
    }
    if (const char* grouping = nl_langinfo_l(GROUPING, locale)) {
        symbols.groupSizes = groupSizesFrom(grouping);
    }
    // The strings from nl_langinfo_l belong to the locale object, so they had to be copied into
    // symbols before this.
    freelocale(locale);
    return symbols;
}

NumberFormatter::NumberFormatter() : NumberFormatter(NumberSymbols::current()) {}

NumberFormatter::NumberFormatter(NumberSymbols symbols) : symbols_(std::move(symbols)) {}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    maximumFractionDigits_ = std::max(digits, 0);
}

std::string NumberFormatter::stringFromNumber(double value) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "∞" : "-∞";

    // The shortest fixed-point form that reads back as the same double: at most 309 integer
    // digits, or 0. and 324 fraction digits.
    char buffer[512];
    // The sign is left out so that the text holds only digits and a point; it comes back from
    // signbit at the end.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    const size_t point = text.find('.');
    std::string integer(text.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view{}
                                                         : text.substr(point + 1));

    const auto kept = static_cast<size_t>(maximumFractionDigits_);
    if (fraction.size() > kept) {
        const char first = fraction[kept];
        const bool beyondHalf = fraction.find_first_not_of('0', kept + 1) != std::string::npos;
        // With no fraction digits kept, the integer's last digit settles a tie: 2.5 gives 2 and
        // 3.5 gives 4.
        const char last = kept > 0 ? fraction[kept - 1] : integer.back();
        // With three digits kept, 0.0635 is an exact tie after an odd 3 and becomes 0.064, while
        // 2.00051 lies beyond the half and becomes 2.001 although its last kept digit is even.
        const bool roundUp = first > '5' || (first == '5' && (beyondHalf || isOdd(last)));
        fraction.resize(kept);
        if (roundUp) {
            // Joined so that a carry can cross the point: 9.9996 leaves 9999, which becomes 10000
            // and splits into 10 and 000.
            std::string digits = integer + fraction;
            incrementDigits(digits);
            integer = digits.substr(0, digits.size() - kept);
            fraction = digits.substr(digits.size() - kept);
        }
    }
    // For a fraction of zeros only, or an empty one, find_last_not_of gives npos, and npos + 1
    // wraps to 0, so nothing is left.
    fraction.erase(fraction.find_last_not_of('0') + 1);

    const bool zero = fraction.empty() && integer.find_first_not_of('0') == std::string::npos;
    if (zero) return "0";
    std::string result = std::signbit(value) ? "-" : "";
    result += grouped(integer);
    if (!fraction.empty()) result += symbols_.decimalSeparator + fraction;
    return result;
}

std::string NumberFormatter::grouped(const std::string& integerDigits) const {
    if (symbols_.groupingSeparator.empty() || symbols_.groupSizes.empty()) return integerDigits;
    // Groups from the right, each of its size; the last size repeats.
    std::vector<std::string_view> groups;
    std::string_view rest = integerDigits;
    const size_t lastSize = symbols_.groupSizes.size() - 1;
    // With sizes 3 and 2, 1234567 is taken apart as 567, 34 and 12, and is put together as
    // 12,34,567 when the separator is a comma. Each size must be at least 1, since it is what
    // shortens rest in each round.
    for (size_t index = 0; !rest.empty(); index = std::min(index + 1, lastSize)) {
        const auto size = std::min(rest.size(), static_cast<size_t>(symbols_.groupSizes[index]));
        groups.push_back(rest.substr(rest.size() - size));
        rest.remove_suffix(size);
    }
    std::string result;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        if (!result.empty()) result += symbols_.groupingSeparator;
        result += *group;
    }
    return result;
}

}  // namespace platform

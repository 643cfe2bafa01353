#pragma once

#include <string>
#include <vector>

namespace platform {

// How a locale writes numbers: the decimal separator, and the thousands separator with the sizes
// of the digit groups it separates (from the decimal point leftwards, the last size repeating;
// no sizes or no separator: no grouping).
struct NumberSymbols {
    std::string decimalSeparator = ".";
    std::string groupingSeparator;
    std::vector<int> groupSizes;

    // The user's current locale, as the C library reads it from LC_ALL, LC_NUMERIC and LANG;
    // the plain C locale's symbols when that names no installed locale.
    static NumberSymbols current();
};

// Turns numbers into text in the decimal style of the phone's number formatter: the integer
// digits grouped as the locale groups them, then at most maximumFractionDigits() fraction
// digits with no trailing zeros. The number is rounded from its shortest decimal form (the one
// that reads back as the same double), half to even, so 0.0625 gives "0.062" and 2.0005 gives
// "2", as they are written. A value that rounds to zero is "0", without a sign; infinities are
// "∞" and "-∞", and a value that is not a number is "NaN".
class NumberFormatter {
public:
    // The user's current locale, at most 3 fraction digits.
    NumberFormatter();
    explicit NumberFormatter(NumberSymbols symbols);

    int maximumFractionDigits() const { return maximumFractionDigits_; }
    void setMaximumFractionDigits(int digits);  // a negative count counts as 0

    std::string stringFromNumber(double value) const;

private:
    std::string grouped(const std::string& integerDigits) const;

    NumberSymbols symbols_;
    int maximumFractionDigits_ = 3;
};

}  // namespace platform

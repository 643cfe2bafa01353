/*
 * Checks the text a NumberFormatter makes from a double, first with a plain point and no groups,
 * then with other separators and group sizes, and last with symbols read from the environment.
 * Rounding works on the decimal digits as written, not on the binary value. The expected strings
 * are exact, so sign, trailing zeros and separators all count.
 */
#include "platform/foundation/number_formatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace platform {
namespace {

// The fields are the decimal separator, the grouping separator and the group sizes; no sizes means
// no grouping.
const NumberSymbols kPointNoGrouping{".", "", {}};

struct Case {
    double value;
    const char* expected;
};

TEST(NumberFormatterTest, DecimalStyleWithAtMostThreeFractionDigits) {
    const NumberFormatter formatter(kPointNoGrouping);
    // The ties show the rounding rule: 0.0625 lies halfway between 0.062 and 0.063 and goes to the
    // even 0.062, while 0.0635 goes up to the even 0.064. 2.0005 becomes 2.000 and then loses its
    // zeros and its point.
    const Case cases[] = {
        // The first-start bookmarks' coordinates as the bookmark list shows them.
        {52.25, "52.25"},
        {4.75, "4.75"},
        {51.47, "51.47"},
        {-0.43, "-0.43"},
        {-118.52, "-118.52"},
        {-38.109, "-38.109"},
        {144.822, "144.822"},
        // No trailing zeros, no point without a fraction.
        {2.0, "2"},
        {2.5, "2.5"},
        {-7.0, "-7"},
        // More digits are rounded to three, half to even on the number as written.
        {1.23456, "1.235"},
        {1.2344, "1.234"},
        {0.0625, "0.062"},
        {0.0635, "0.064"},
        {0.06251, "0.063"},
        {2.0005, "2"},
        {0.9996, "1"},
        {999.9999, "1000"},
        {-0.9996, "-1"},
        // What rounds to zero has no sign.
        {0.0004, "0"},
        {-0.0004, "0"},
        {-0.0, "0"},
        {0.0, "0"},
        {1e21, "1000000000000000000000"},
        {5e-324, "0"},
        {std::numeric_limits<double>::infinity(), "∞"},
        {-std::numeric_limits<double>::infinity(), "-∞"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatter.stringFromNumber(c.value), c.expected) << c.value;
    }
}

TEST(NumberFormatterTest, ThreeFractionDigitsUnlessTold) {
    NumberFormatter formatter(kPointNoGrouping);
    EXPECT_EQ(formatter.maximumFractionDigits(), 3);
    // With no fraction digits, ties still go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    formatter.setMaximumFractionDigits(0);
    EXPECT_EQ(formatter.stringFromNumber(2.5), "2");
    EXPECT_EQ(formatter.stringFromNumber(3.5), "4");
    EXPECT_EQ(formatter.stringFromNumber(0.4), "0");
    // A negative maximum is stored as 0.
    formatter.setMaximumFractionDigits(-2);
    EXPECT_EQ(formatter.maximumFractionDigits(), 0);
    formatter.setMaximumFractionDigits(5);
    EXPECT_EQ(formatter.stringFromNumber(1.23456789), "1.23457");
}

TEST(NumberFormatterTest, UsesTheLocalesSeparatorsAndGroups) {
    struct LocaleCase {
        NumberSymbols symbols;
        double value;
        const char* expected;
    };
    // Sizes count from the right and the last one repeats, so {3, 2} cuts 12345678 into 678, 45,
    // 23 and 1. An empty size list or an empty separator turns grouping off.
    const LocaleCase cases[] = {
        {{",", ".", {3}}, 52.25, "52,25"},
        {{",", ".", {3}}, -38.109, "-38,109"},
        {{",", ".", {3}}, 1234567.8912, "1.234.567,891"},
        {{".", ",", {3}}, 999.5, "999.5"},
        {{".", ",", {3}}, 1000, "1,000"},
        {{".", ",", {3, 2}}, 12345678, "1,23,45,678"},
        {{".", ",", {}}, 1234567, "1234567"},
        {{".", "", {3}}, 1234567, "1234567"},
        {{"\u066B", "\u066C", {3}}, 1234.5, "1\u066C234\u066B5"},
    };
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(NumberFormatter(c.symbols).stringFromNumber(c.value), c.expected) << c.value;
    }
}

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        // An empty optional means the variable was not set before, which differs from set to an
        // empty text.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Not copied, so the name must outlive the object; the test passes a literal.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(NumberSymbolsTest, ReadsTheUsersLocaleAndFallsBackToThePlainOne) {
    for (const char* locale : {"C", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Has to stand before NumberSymbols::current(), which reads the locale from the
        // environment.
        ScopedEnvironment environment("LC_ALL", locale);
        const NumberSymbols symbols = NumberSymbols::current();
        EXPECT_EQ(symbols.decimalSeparator, ".");
        EXPECT_EQ(NumberFormatter().stringFromNumber(12345.6789), "12345.679");
    }
}

}  // namespace
}  // namespace platform

/*
 * Runs formats and values through formatText and compares the returned text, printing the format
 * when a case fails.
 */
#include "platform/foundation/format_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FormatTextTest, FillsEachDirectiveWithTheNextValueOnce) {
    struct Case {
        std::string_view format;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    // Inserted values are not scanned again: "50%@ off %%" comes out unchanged. A directive left
    // without a value stays as written, and a value left without a directive is dropped.
    const Case cases[] = {
        {"%@, %@", {"52.25", "4.75"}, "52.25, 4.75"},
        {"%@ v%@", {"Kestrix", "1.0"}, "Kestrix v1.0"},
        {"zoom to this location. \n %@", {"London, UK"}, "zoom to this location. \n London, UK"},
        {"100%% of %@", {"them"}, "100% of them"},
        {"%@ and %@", {"one"}, "one and %@"},
        {"no directives", {"unused"}, "no directives"},
        {"%@", {"50%@ off %%"}, "50%@ off %%"},
        {"ends in %", {}, "ends in %"},
        {"%i stays", {"x"}, "%i stays"},
        {"%@", {""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatText(c.format, c.values), c.expected) << c.format;
    }
}

}  // namespace
}  // namespace platform

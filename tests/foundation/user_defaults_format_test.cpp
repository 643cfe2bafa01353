/*
 * Checks the JSON text form of the defaults in both directions. Decoding hand-written text covers
 * spacing, escapes and repeated keys; encoding and decoding again must keep each value's kind as
 * well as its content. Text that is malformed or holds a kind the map has no place for must give
 * an error and no values.
 */
#include "platform/foundation/user_defaults_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

TEST(UserDefaultsFormat, ReadsHandWrittenJson) {
    const auto decoded = decodeDefaults(R"( {
        "count": -12, "ratio": 2.5e1, "tiny": -0.0, "on": true,
        "note": "tab\there \"quoted\" \\ \/ \u00e9 \ud83d\ude80",
        "list": [ ], "names": ["a", ""], "count": 7 } )");
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    const DefaultsMap expected{
        {"count", std::int64_t{7}},  // a later member replaces an earlier one
        {"ratio", 25.0f},
        {"tiny", -0.0f},
        {"on", true},
        {"note", std::string("tab\there \"quoted\" \\ / \u00e9 \U0001F680")},
        {"list", std::vector<std::string>{}},
        {"names", std::vector<std::string>{"a", ""}},
    };
    EXPECT_EQ(decoded.values, expected);
}

TEST(UserDefaultsFormat, KeepsEachKindAndEveryTextThroughARoundTrip) {
    // The smallest int64 is written as a subtraction because its digits alone do not fit the type.
    // The text also holds control characters and the byte \xff, which is not valid UTF-8 and must
    // still come back unchanged.
    const DefaultsMap values{
        {"integer", std::int64_t{-9223372036854775807 - 1}},
        {"whole float", 3.0f},
        {"float", 51.47f},
        {"huge float", 3.4e38f},
        {"nan", std::nanf("")},
        {"infinity", -HUGE_VALF},
        {"false", false},
        {"text", std::string("line one\nline two\r\n\x01\x1f\x7f \"q\" \\ caf\xc3\xa9 \xff")},
        {"", std::string()},
        {"key \"with\"\nnewline", std::vector<std::string>{"", "\t", "\xe6\x97\xa5"}},
    };
    const auto decoded = decodeDefaults(encodeDefaults(values));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.values.size(), values.size());
    for (const auto& [key, value] : values) {
        const auto found = decoded.values.find(key);
        ASSERT_NE(found, decoded.values.end()) << key;
        // Comparing the variant's index checks the kind: 3.0f must not come back as the integer 3.
        ASSERT_EQ(found->second.index(), value.index()) << key;
        // NaN never equals itself, so it needs a check of its own.
        if (const float* number = std::get_if<float>(&value); number && std::isnan(*number)) {
            EXPECT_TRUE(std::isnan(std::get<float>(found->second)));
        } else {
            EXPECT_EQ(found->second, value) << key;
        }
    }
}

TEST(UserDefaultsFormat, RefusesWhatItCannotHold) {
    const char* const cases[] = {
        "",
        "[]",
        "{",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({"a": 1} x)",
        R"({"a": null})",
        R"({"a": {"b": 1}})",
        R"({"a": [1]})",
        R"({"a": 9223372036854775808})",
        R"({"a": 1e999})",
        R"({"a": 1.2.3})",
        R"({"a": -})",
        R"({"a": "unterminated})",
        "{\"a\": \"raw\nnewline\"}",
        R"({"a": "\q"})",
        R"({"a": "\u12"})",
        R"({"a": "\udc00"})",
        R"({"a": "\ud800x"})",
        R"({"a": tru})",
    };
    for (const char* text : cases) {
        const auto decoded = decodeDefaults(text);
        EXPECT_FALSE(decoded.ok()) << text;
        // A failure part-way must not hand out the members read before it.
        EXPECT_TRUE(decoded.values.empty()) << text;
    }
}

}  // namespace
}  // namespace platform

/*
 * Compares the text from Json::toJsonText with exact expected strings: no spaces between tokens,
 * which characters are escaped, and how doubles are spelled. The last test goes from text to
 * value, to text and to value again, so it relies on parseJson as well as on the writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/json_value.h"

namespace platform {
namespace {

TEST(JsonWrite, WritesCompactText) {
    const Json value = Json::object({
        {"planes", Json::object({{"a1b2c3", Json::array({"B738", 51.5, 35000, Json(), true})}})},
        {"empty", Json::array({})},
        {"none", Json::object({})},
    });
    EXPECT_EQ(value.toJsonText(),
              R"({"planes":{"a1b2c3":["B738",51.5,35000,null,true]},"empty":[],"none":{}})");
}

TEST(JsonWrite, EscapesWhatJsonRequires) {
    // The length 11 counts the bytes up to \x7f. The zero byte is appended as a string of its own,
    // since appending a plain literal would stop at it.
    const std::string text =
        std::string("\"\\/\b\f\n\r\t\x01\x1f\x7f", 11) + std::string(1, '\0') + "caf\xc3\xa9";
    EXPECT_EQ(Json(text).toJsonText(),
              std::string(R"("\"\\/\b\f\n\r\t\u0001\u001f)") + "\x7f" + R"(\u0000café")");
}

TEST(JsonWrite, DoublesStayDoubles) {
    struct Case {
        double value;
        const char* text;
    };
    // A whole double keeps its ".0" so that it reads back as a double and not an integer. JSON has
    // no spelling for NaN or infinity, so both become null.
    const Case cases[] = {
        {1.0, "1.0"},           {-0.0, "-0.0"},
        {0.1, "0.1"},           {1e21, "1e+21"},
        {1e-7, "1e-07"},        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "null"}, {HUGE_VAL, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json(c.value).toJsonText(), c.text);
    }
}

TEST(JsonWrite, TextReadsBackAsTheSameValue) {
    const char* documents[] = {
        "0",
        "1.0",
        "-0.0",
        "[9223372036854775807,-9223372036854775808,18446744073709551615]",
        "[0.1,51.4775,-180,1e300,5e-324]",
        R"("\"\\\/\b\f\n\r\t\u0000\u001f é 日 🚀")",
        R"({"planes":{"a1b2c3":["B738","",51.4775,35000,null,true,false,[],{}]},"n":{"a":{"b":[[]]}}})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const JsonParseResult first = parseJson(document);
        ASSERT_TRUE(first.ok()) << first.error;
        const JsonParseResult second = parseJson(first.value.toJsonText());
        ASSERT_TRUE(second.ok()) << second.error;
        EXPECT_EQ(second.value, first.value);
        // -0.0 and 0.0 compare equal as doubles, so the texts are compared too, which shows a lost
        // sign.
        EXPECT_EQ(second.value.toJsonText(), first.value.toJsonText());
    }
}

}  // namespace
}  // namespace platform

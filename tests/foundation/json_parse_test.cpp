/*
 * Feeds JSON texts to parseJson and checks both the values that come out and the errors for texts
 * it refuses. Tests of well-formed text mostly go through the helper parsed(), which reports an
 * error and hands back the value; tests of limits and faults call parseJson themselves and compare
 * the error. Several texts are built in loops so that their size or nesting lands exactly on, or
 * one past, a limit. The last test reads one parsed document from eight threads while each also
 * parses its own texts.
 */
#include "platform/foundation/json_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, which returns without a value and so cannot be used in a
// function that returns one. After a failure the caller goes on with whatever value the result
// holds.
Json parsed(std::string_view text) {
    JsonParseResult result = parseJson(text);
    EXPECT_TRUE(result.ok()) << text << ": " << result.error;
    return result.value;
}

// Gives exactly depth arrays, the innermost empty: nested(2) is "[[]]".
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonParse, KeepsNumbersAsWritten) {
    struct Case {
        const char* text;
        Json expected;
    };
    // A fraction or an exponent makes a double, even for a whole number: "1e2" is the double 100,
    // while "-0" is the integer 0. The last unsigned case is 2^64 - 1, which a double cannot hold,
    // so it rounds to 2^64.
    const Case cases[] = {
        {"1", Json(1)},
        {"1.0", Json(1.0)},
        {"-0", Json(0)},
        {"-0.0", Json(-0.0)},
        {"1e2", Json(100.0)},
        {"51.4775", Json(51.4775)},
        {"9223372036854775807", Json(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())},
        // Beyond int64 but within 64 unsigned bits: a double.
        {"9223372036854775808", Json(0x1p63)},
        {"18446744073709551615", Json(0x1p64)},
        {"\"12\"", Json("12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json value = parsed(c.text);
        EXPECT_EQ(value.kind(), c.expected.kind());
        EXPECT_EQ(value, c.expected);
    }
}

TEST(JsonParse, ReadsTextsWithEveryEscape) {
    const Json value =
        parsed(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u65e5\ud83d\ude80", "a\u0000b", ""])");
    EXPECT_EQ(value[0].stringValue(), "\"\\/\b\f\n\r\t");
    EXPECT_EQ(value[1].stringValue(), "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x9a\x80");
    EXPECT_EQ(value[1].length(), 3u);
    // The length is given because a string made from the bare literal would end at the NUL.
    EXPECT_EQ(value[2].stringValue(), std::string("a\0b", 3));
    EXPECT_EQ(value[3], Json(""));
}

TEST(JsonParse, ReadsAReplyTheWayTheProgramDoes) {
    const Json reply = parsed(R"({"planes": {
        "a1b2c3": ["B738", "EGLL-KJFK", "G-ABCD", "BA123", 51.4775, -0.4614, 35000, 271.5,
                   450, 1700000000, "7421", 0, "BAW123"],
        "4ca7b5": ["A320", "", "EI-DEI", "", 53.42, -6.27, 0, 0, 0, 1700000001, "", 1, ""]},
        "servertime": 1700000600.25})");
    ASSERT_TRUE(reply["planes"].isObject());
    EXPECT_EQ(reply["servertime"].doubleValue(), 1700000600.25);

    std::vector<std::string> keys;
    for (const auto& [key, row] : reply["planes"].members()) {
        keys.emplace_back(key);
        EXPECT_EQ(row.size(), 13u);
    }
    // The order is that of the text; sorted keys would put "4ca7b5" first.
    EXPECT_EQ(keys, (std::vector<std::string>{"a1b2c3", "4ca7b5"}));

    const Json row = reply["planes"]["a1b2c3"];
    EXPECT_EQ(row[0].stringValue(), "B738");
    EXPECT_EQ(row[4].doubleValue(), 51.4775);
    EXPECT_EQ(row[6].intValue(), 35000);
    EXPECT_TRUE(row[6].isInteger());
    EXPECT_TRUE(row[7].isDouble());
    EXPECT_TRUE(row[10].isText());
    EXPECT_EQ(row[12].length(), 6u);
    EXPECT_FALSE(reply["planes"].contains("ffffff"));
}

TEST(JsonParse, LastDuplicateKeyWinsInThePlaceOfTheFirst) {
    // Twelve members, so that the object is indexed, and the same in a small object.
    const Json value = parsed(R"({"big": {"a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6, "g": 7,
        "h": 8, "i": 9, "a": 10, "j": 11, "a": 12}, "small": {"x": 1, "y": 2, "x": 3}})");
    // Twelve members are written, but "a" appears three times, so ten are left.
    EXPECT_EQ(value["big"].size(), 10u);
    EXPECT_EQ(value["big"]["a"], Json(12));
    EXPECT_EQ((*value["big"].members().begin()).key, "a");
    EXPECT_EQ(value["small"].toJsonText(), R"({"x":3,"y":2})");
}

// Around the size up to which a container is read without being counted first (16), and well
// beyond it: every value is kept, in order, and a repeated key still takes the first place.
TEST(JsonParse, ContainersOfEverySizeKeepEveryValueInOrder) {
    // With 16 as the limit, 15 to 18 cover both sides of it closely, and 0 is the empty container.
    for (const int size : {0, 1, 15, 16, 17, 18, 33, 1000}) {
        SCOPED_TRACE(size);
        std::string array = "[";
        std::string object = "{";
        for (int i = 0; i < size; ++i) {
            const std::string n = std::to_string(i);
            // For i = 1 the pieces added are ,{"k":1,"t":"a text of 1"} and ,"m1":[1].
            const std::string comma = i ? "," : "";
            array += comma + R"({"k":)" + n + R"(,"t":"a text of )" + n + R"("})";
            object += comma + R"("m)" + n + R"(":[)" + n + "]";
        }
        // The object's text now holds one member more than size: 17 are written for size 16, and
        // 16 must remain. Size 0 is left out because there is no m0 to repeat and the leading
        // comma would be malformed.
        if (size > 0) object += R"(,"m0":["again"])";
        const Json values = parsed(array + "]");
        const Json members = parsed(object + "}");
        ASSERT_EQ(values.size(), static_cast<std::size_t>(size));
        ASSERT_EQ(members.size(), static_cast<std::size_t>(size));
        int index = 0;
        for (const auto& [key, member] : members.members()) {
            EXPECT_EQ(key, "m" + std::to_string(index));
            EXPECT_EQ(values[static_cast<std::size_t>(index)]["k"].intValue(), index);
            EXPECT_EQ(values[static_cast<std::size_t>(index)]["t"].stringValue(),
                      "a text of " + std::to_string(index));
            // The repeated m0 replaced [0] with ["again"] but kept its place at the front.
            if (index == 0) {
                EXPECT_EQ(member[std::size_t{0}].stringValue(), "again");
            } else {
                EXPECT_EQ(member[std::size_t{0}].intValue(), index);
            }
            ++index;
        }
    }
}

TEST(JsonParse, LimitsNesting) {
    // The default limit is 64 levels, and the innermost array counts as one.
    EXPECT_TRUE(parseJson(nested(64)).ok());
    EXPECT_EQ(parseJson(nested(65)).error, "JSON nesting deeper than 64");
    // Two objects and an array make three levels. A bare number has none, so it passes even with a
    // limit of 0.
    EXPECT_EQ(parseJson(R"({"a": {"b": [1]}})", {.maxDepth = 2}).error,
              "JSON nesting deeper than 2");
    EXPECT_TRUE(parseJson("7", {.maxDepth = 0}).ok());
    // Beyond what the underlying parser takes at all, a larger limit cannot help.
    EXPECT_EQ(parseJson(nested(5000), {.maxDepth = 100000}).error, "JSON nesting deeper than 1024");
    EXPECT_TRUE(parseJson(nested(1024), {.maxDepth = 1024}).ok());
}

// Unclosed nesting at and past the parser's own limit is a plain error (a fault of the text, or
// the nesting found too deep first): the parse never goes deeper than the parser may.
TEST(JsonParse, UnclosedNestingAtTheParsersLimitIsAPlainError) {
    struct Case {
        std::string text;
    };
    // The object around the array adds a level: with 1023 brackets the text opens 1024 levels,
    // with 1024 it opens 1025.
    const std::string opened1023(1023, '[');
    const std::string opened1024(1024, '[');
    std::string objects;
    for (int i = 0; i < 1100; ++i)
        objects += R"({"a":)";
    const Case cases[] = {
        {R"({"planes":)" + opened1023},
        {R"({"planes":)" + opened1024},
        {R"({"planes":)" + opened1024 + "1,"},
        {R"({"planes":)" + objects},
        {std::string(5000, '[')},
    };
    for (const Case& c : cases) {
        // Only the start of the text is traced, as these run to thousands of characters.
        SCOPED_TRACE(c.text.substr(0, 16));
        for (const std::size_t maxDepth : {std::size_t{64}, std::size_t{1024}}) {
            const JsonParseResult result = parseJson(c.text, {.maxDepth = maxDepth});
            EXPECT_FALSE(result.ok());
            // Either error is accepted, since a text can be both unclosed and too deep; the
            // nesting error must name the limit that was passed in.
            EXPECT_TRUE(result.error.starts_with("JSON parse error") ||
                        result.error == "JSON nesting deeper than " + std::to_string(maxDepth))
                << result.error;
        }
    }
}

TEST(JsonParse, LimitsSize) {
    // The text is exactly 9 bytes, so the limit is inclusive. The trailing space below makes it
    // 10, as whitespace counts too.
    EXPECT_TRUE(parseJson("[1,2,3,4]", {.maxBytes = 9}).ok());
    EXPECT_EQ(parseJson("[1,2,3,4] ", {.maxBytes = 9}).error, "JSON body larger than 9 bytes");
}

TEST(JsonParse, RejectsMalformedTextWithAClearError) {
    struct Case {
        std::string text;
        std::string error;
    };
    // A malformed member that the parser passes over differently when it counts an object's
    // members than when it reads them: the count is smaller than what was read.
    std::string countedShort = R"({"":{"":"":}})";
    // Sixteen further members take the text past the size up to which a container is read without
    // being counted.
    for (int i = 0; i < 16; ++i)
        countedShort += R"(,"":1)";
    countedShort += "}";
    // Byte positions count from zero: in "[1, 2 3]" the stray 3 is byte 6.
    const Case cases[] = {
        {"", "JSON parse error: Empty: no JSON found"},
        {" \n ", "JSON parse error: Empty: no JSON found"},
        {"[1, 2 3]", "JSON parse error near byte 6: The JSON document has an improper structure"},
        {R"({"a": 1,})",
         "JSON parse error near byte 8: The JSON document has an improper structure"},
        {"[1] 2", "JSON parse error near byte 4: The JSON document has an improper structure"},
        {"[1, 2, 01]", "JSON parse error near byte 7: Problem while parsing a number"},
        {R"(["ab\x"])", "JSON parse error near byte 7: Problem while parsing a string"},
        {R"({"a": [1, tru]})", "JSON parse error near byte 10:"},
        {R"({"planes": {"a1": [1, 2)", "JSON parse error"},
        {R"({"planes": {"a1": ["B7)", "JSON parse error: A string is opened, but never closed."},
        {"[\"\xff\"]", "JSON parse error: The input is not valid UTF-8"},
        {"[\"a\x01\"]", "JSON parse error: Within strings, some characters must be escaped"},
        {R"(["\ud800"])", "JSON parse error near byte 9: Problem while parsing a string"},
        {"[123456789012345678901]", "JSON parse error near byte 1: Problem while parsing a number"},
        {"[1e400]", "JSON parse error near byte 1: Problem while parsing a number"},
        {"nul", "JSON parse error"},
        {"{\"a\"}", "JSON parse error"},
        {R"({"a":{"b":"c":}},"d":1})",
         "JSON parse error near byte 10: The JSON document has an improper structure"},
        {countedShort, "JSON parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonParseResult result = parseJson(c.text);
        EXPECT_FALSE(result.ok());
        // A refused text yields null, not the part read before the fault.
        EXPECT_TRUE(result.value.isNull());
        // Only as much of the error as the case gives is compared, so an entry may stop at "JSON
        // parse error" and leave the rest open.
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error) << result.error;
    }
}

TEST(JsonParse, ParsesAndSharesValuesAcrossThreads) {
    const Json shared = parsed(R"({"planes": {"a1b2c3": ["a text long enough to be shared", 1]}})");
    std::vector<std::thread> threads;
    // Sized before any thread starts and never resized, so the references the threads hold stay
    // valid. Each thread writes only its own element, so the counts need no lock.
    std::vector<int> correct(8, 0);
    for (int& count : correct) {
        threads.emplace_back([&shared, &count] {
            for (int i = 0; i < 200; ++i) {
                const JsonParseResult own = parseJson(R"({"n": [)" + std::to_string(i) + "]}");
                const Json row = shared["planes"]["a1b2c3"];  // copies share one document
                if (own.ok() && own.value["n"][0].intValue() == i && row[1].intValue() == 1) {
                    ++count;
                }
            }
        });
    }
    // The counts may be read only after the joins, and a std::thread destroyed while still
    // joinable would end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(correct, std::vector<int>(8, 200));
}

}  // namespace
}  // namespace platform

/*
 * Builds Json values directly, without parsing, and checks how they read, compare and live on. The
 * early tests are tables that pass each kind through the kind, number, text and length readers,
 * including those that do not fit the kind, which answer zero, empty or null instead of failing.
 * Later ones cover arrays, objects of several sizes, lifetime and equality. kLongText recurs where
 * a text must be too long to be held inline, so that sharing of documents is exercised as well.
 */
#include "platform/foundation/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Longer than what a value holds inline, so it lives in a shared document.
const std::string kLongText = "a text long enough to need a document";

TEST(JsonValue, EachConstructorMakesItsKind) {
    struct Case {
        const char* name;
        Json value;
        Json::Kind kind;
    };
    // An unsigned value stays an integer as long as it fits int64, as 7 does; above that it
    // becomes a double.
    const Case cases[] = {
        {"default", Json(), Json::Kind::Null},
        {"nullptr", Json(nullptr), Json::Kind::Null},
        {"bool", Json(false), Json::Kind::Bool},
        {"int", Json(1), Json::Kind::Integer},
        {"int64 max", Json(kInt64Max), Json::Kind::Integer},
        {"uint64 within int64", Json(std::uint64_t{7}), Json::Kind::Integer},
        {"uint64 beyond int64", Json(std::numeric_limits<std::uint64_t>::max()),
         Json::Kind::Double},
        {"double", Json(1.0), Json::Kind::Double},
        {"C string", Json("1"), Json::Kind::Text},
        {"long text", Json(kLongText), Json::Kind::Text},
        {"array", Json::array({}), Json::Kind::Array},
        {"object", Json::object({}), Json::Kind::Object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.isNumber(),
                  c.kind == Json::Kind::Integer || c.kind == Json::Kind::Double);
    }
    // The largest uint64 is 2^64 - 1; the nearest double is 2^64.
    EXPECT_EQ(Json(std::numeric_limits<std::uint64_t>::max()).doubleValue(), 0x1p64);
}

TEST(JsonValue, NumericReadersFollowNumberAndStringObjects) {
    struct Case {
        const char* name;
        Json value;
        double doubleValue;
        int intValue;
        std::int64_t longLongValue;
    };
    const double inf = HUGE_VAL;
    // Results out of range are clamped, not wrapped: 2^40 reads as the largest int, though its low
    // 32 bits are zero. In texts only doubleValue reads a fraction or exponent; the integer
    // readers stop at the first character after the digits. So "1e3" is 1000 as a double but 1 as
    // an integer, and "-1e-400" is -0.0 but -1. A text with no leading number reads as 0.
    const Case cases[] = {
        {"integer", Json(42), 42, 42, 42},
        {"integer beyond int", Json(std::int64_t{1} << 40), 0x1p40, kIntMax, std::int64_t{1} << 40},
        {"integer below int", Json(kInt64Min), -0x1p63, kIntMin, kInt64Min},
        {"double truncates toward zero", Json(-3.9), -3.9, -3, -3},
        {"double beyond int64", Json(1e30), 1e30, kIntMax, kInt64Max},
        {"double below int64", Json(-1e30), -1e30, kIntMin, kInt64Min},
        {"NaN", Json(std::nan("")), std::nan(""), 0, 0},
        {"infinity", Json(-inf), -inf, kIntMin, kInt64Min},
        {"true", Json(true), 1, 1, 1},
        {"false", Json(false), 0, 0, 0},
        {"text with trailing letters", Json(" 12.5abc"), 12.5, 12, 12},
        {"text without a number", Json("abc"), 0, 0, 0},
        {"negative text", Json("-3.9"), -3.9, -3, -3},
        {"plus sign", Json("+7"), 7, 7, 7},
        {"leading whitespace of every kind", Json("\t\n\v\f\r 42"), 42, 42, 42},
        {"exponent", Json("1e3"), 1000, 1, 1},
        {"signed exponent with more text", Json("12.5E+2x"), 1250, 12, 12},
        {"letter e without digits", Json("2e+"), 2, 2, 2},
        {"fraction only", Json(".5"), 0.5, 0, 0},
        {"point without fraction", Json("5."), 5, 5, 5},
        {"sign only", Json("-"), 0, 0, 0},
        {"sign then space", Json("- 1"), 0, 0, 0},
        {"hexadecimal is not read", Json("0x10"), 0, 0, 0},
        {"infinity is not read", Json("inf"), 0, 0, 0},
        {"empty text", Json(""), 0, 0, 0},
        {"integer text beyond int", Json("99999999999"), 99999999999.0, kIntMax, 99999999999},
        {"integer text beyond int64", Json("-99999999999999999999"), -1e20, kIntMin, kInt64Min},
        {"int64 max as text", Json("9223372036854775807"), 0x1p63, kIntMax, kInt64Max},
        {"int64 min as text", Json("-9223372036854775808"), -0x1p63, kIntMin, kInt64Min},
        {"overflowing text", Json("1e400"), inf, 1, 1},
        {"overflow from many digits", Json(std::string(400, '9')), inf, kIntMax, kInt64Max},
        {"underflowing text", Json("-1e-400"), -0.0, -1, -1},
        {"underflow after leading zeros", Json("0." + std::string(400, '0') + "1"), 0, 0, 0},
        {"long text", Json("   -17.25 " + kLongText), -17.25, -17, -17},
        {"null", Json(), 0, 0, 0},
        {"array", Json::array({1}), 0, 0, 0},
        {"object", Json::object({{"a", 1}}), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NaN is unequal even to itself, so EXPECT_EQ could not pass here.
        if (std::isnan(c.doubleValue)) {
            EXPECT_TRUE(std::isnan(c.value.doubleValue()));
        } else {
            EXPECT_EQ(c.value.doubleValue(), c.doubleValue);
            // 0.0 and -0.0 compare equal, so the sign needs its own check: "-1e-400" must keep its
            // minus, while "-" alone must give a positive zero.
            EXPECT_EQ(std::signbit(c.value.doubleValue()), std::signbit(c.doubleValue));
        }
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.longLongValue(), c.longLongValue);
    }
}

TEST(JsonValue, TextFormOfEachKind) {
    struct Case {
        Json value;
        std::string text;
    };
    // The text does not show the kind: the double 1.0 and true both give "1". Null gives the empty
    // text, and so do arrays and objects, which are not written out as JSON here.
    const Case cases[] = {
        {Json("as is "), "as is "}, {Json(kLongText), kLongText},
        {Json(-12), "-12"},         {Json(kInt64Min), "-9223372036854775808"},
        {Json(1.0), "1"},           {Json(-0.5), "-0.5"},
        {Json(0.1), "0.1"},         {Json(51.4775), "51.4775"},
        {Json(1e21), "1e+21"},      {Json(true), "1"},
        {Json(false), "0"},         {Json(), ""},
        {Json::array({"a"}), ""},   {Json::object({{"a", "b"}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.stringValue(), c.text);
    }
    const Json number(3);
    // Unlike stringValue(), text() does not format other kinds.
    EXPECT_EQ(number.text(), "");
}

TEST(JsonValue, LengthCountsCharactersNotBytes) {
    struct Case {
        Json value;
        std::size_t length;
    };
    // Only texts have a length: a number answers 0 rather than its count of digits, and an array 0
    // rather than its size. In the case with kLongText the added é is two bytes but raises the
    // length by one.
    const Case cases[] = {
        {Json(""), 0},
        {Json("BAW123"), 6},
        {Json("caf\xc3\xa9"), 4},               // é takes two bytes
        {Json("\xe6\x97\xa5\xe6\x9c\xac"), 2},  // two CJK characters, three bytes each
        {Json("\xf0\x9f\x9a\x80!"), 2},         // a rocket outside the BMP, four bytes
        {Json(std::string("a\0b", 3)), 3},      // NUL is a character
        {Json(kLongText + "\xc3\xa9"), kLongText.size() + 1},
        {Json(123456), 0},
        {Json::array({"abc"}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toJsonText());
        EXPECT_EQ(c.value.length(), c.length);
    }
}

TEST(JsonValue, ArraysIndexAndAnswerNullOutOfRange) {
    const Json row = Json::array({"B738", 51.4775, 35000, Json(), Json::array({1, 2})});
    EXPECT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].stringValue(), "B738");
    EXPECT_EQ(row[1].doubleValue(), 51.4775);
    EXPECT_EQ(row[2].intValue(), 35000);
    EXPECT_TRUE(row[3].isNull());
    EXPECT_EQ(row[4][1].intValue(), 2);
    EXPECT_TRUE(row[5].isNull());
    // With the largest index, a bounds check that added one to it would wrap round to zero and let
    // it through.
    EXPECT_TRUE(row[std::numeric_limits<std::size_t>::max()].isNull());

    // The object has a member named "0", yet the index 0 must not find it: numbers do not act as
    // keys.
    for (const Json& notArray : {Json(), Json("text"), Json::object({{"0", 1}})}) {
        SCOPED_TRACE(notArray.toJsonText());
        EXPECT_TRUE(notArray[0].isNull());
    }
    EXPECT_EQ(Json("text").size(), 0u);
}

TEST(JsonValue, ShortTextsReadBackWhole) {
    // Enough texts of every short length to fill several of a document's text chunks, each of
    // which a value copies out 16 bytes at a time.
    std::vector<Json> texts;
    // Lengths run from 0 to 17 and so pass 16 on both sides; i = 17 gives seventeen times 'r'.
    // Together the texts come to about 42,000 bytes. The letter changes with i, so a text read
    // from a neighbour's place would show.
    for (std::size_t i = 0; i < 5000; ++i) {
        texts.emplace_back(std::string(i % 18, static_cast<char>('a' + i % 26)));
    }
    const Json array = Json::array(texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(array[i], texts[i]) << i;
    }
}

// Objects up to eight members are searched one by one, larger ones through a hash index; both
// must find, miss, keep the document's order and settle duplicates alike.
class JsonObjectOfSize : public ::testing::TestWithParam<int> {};

// Runs once for each size in the list below, with keys k0, k1 and so on, each holding its own
// number.
TEST_P(JsonObjectOfSize, FindsMissesAndEnumeratesInOrder) {
    std::vector<std::pair<std::string, Json>> members;
    for (int i = 0; i < GetParam(); ++i) {
        members.emplace_back("k" + std::to_string(i), i);
    }
    const Json object = Json::object(members);

    EXPECT_EQ(object.size(), members.size());
    for (const auto& [key, value] : members) {
        EXPECT_TRUE(object.contains(key));
        EXPECT_EQ(object[key], value) << key;
    }
    // "k" begins every key in the object, so a search that compared only the shorter length would
    // wrongly find it.
    EXPECT_FALSE(object.contains("k"));
    EXPECT_TRUE(object["absent"].isNull());

    std::vector<std::string> keys;
    for (const auto& [key, value] : object.members()) {
        keys.emplace_back(key);
    }
    std::vector<std::string> expectedKeys;
    for (const auto& member : members) {
        expectedKeys.push_back(member.first);
    }
    EXPECT_EQ(keys, expectedKeys);
}

TEST_P(JsonObjectOfSize, LastDuplicateWinsInThePlaceOfTheFirst) {
    std::vector<std::pair<std::string, Json>> members;
    for (int i = 0; i < GetParam(); ++i) {
        members.emplace_back("k" + std::to_string(i), i);
    }
    // Both repeats come after all the distinct members, so a size of 8 passes ten members in and
    // must keep eight. Two repeats show that the last one wins, not merely the second.
    members.emplace_back("k0", "last");
    members.emplace_back("k0", "very last");

    const Json object = Json::object(members);
    EXPECT_EQ(object.size(), static_cast<std::size_t>(GetParam()));
    EXPECT_EQ(object["k0"], Json("very last"));
    EXPECT_EQ((*object.members().begin()).key, "k0");
}

// 8 and 9 lie on either side of the limit for searching one by one. A size of 0 would not suit the
// test of duplicates: k0 would then be a new member and the object would hold one, not none.
INSTANTIATE_TEST_SUITE_P(LinearAndIndexed, JsonObjectOfSize, ::testing::Values(1, 8, 9, 1000));

TEST(JsonValue, LookupsOnOtherKindsAnswerNothing) {
    for (const Json& notObject : {Json(), Json(1), Json("k"), Json::array({"k"})}) {
        SCOPED_TRACE(notObject.toJsonText());
        EXPECT_TRUE(notObject["k"].isNull());
        EXPECT_FALSE(notObject.contains("k"));
        // The range must be empty for anything but an object, so the body runs only on a failure,
        // and then names the member.
        for (const auto& member : notObject.members()) {
            ADD_FAILURE() << member.key;
        }
    }
}

TEST(JsonValue, ValuesOutliveTheContainerTheyCameFrom) {
    Json text;
    Json row;
    // A view owns nothing. By the time key is compared the object is gone, so the values kept in
    // text and row must hold the memory behind it.
    std::string_view key;
    {
        const Json object =
            Json::object({{kLongText, Json::array({kLongText, 2})}, {"short", "x"}});
        text = object[kLongText][0];
        row = object[kLongText];
        key = (*object.members().begin()).key;
        const Json& alias = row;
        row = alias;  // assigning a value to itself keeps its document
        // row has to be assigned again before it is read, since its content after the move is not
        // to be relied on. The checks after the block show that the array came through the round
        // trip.
        Json moved = std::move(row);
        row = std::move(moved);
    }
    EXPECT_EQ(key, kLongText);
    EXPECT_EQ(text.stringValue(), kLongText);
    EXPECT_EQ(row[1].intValue(), 2);
    EXPECT_EQ(row[0], text);
}

TEST(JsonValue, EqualityIsByKindAndValue) {
    EXPECT_NE(Json(1), Json(1.0));
    EXPECT_NE(Json(1), Json("1"));
    EXPECT_NE(Json(), Json(false));
    // Equal although their sign bits differ, as usual for doubles.
    EXPECT_EQ(Json(0.0), Json(-0.0));
    EXPECT_EQ(Json(kLongText), Json(std::string_view(kLongText)));
    EXPECT_NE(Json::array({1, 2}), Json::array({2, 1}));
    EXPECT_NE(Json::array({1}), Json::array({1, 1}));
    // Members are matched by key, so their order does not matter, unlike the order of array
    // elements above.
    EXPECT_EQ(Json::object({{"a", 1}, {"b", Json::array({"x"})}}),
              Json::object({{"b", Json::array({"x"})}, {"a", 1}}));
    // Looking up an absent key answers null, which equals the null stored here. Comparing
    // looked-up values alone would call these two equal, so the presence of the key must count
    // too.
    EXPECT_NE(Json::object({{"a", Json()}}), Json::object({{"b", Json()}}));
    // All members of the left object are in the right one, so the sizes have to be compared as
    // well.
    EXPECT_NE(Json::object({{"a", 1}}), Json::object({{"a", 1}, {"b", 1}}));
}

}  // namespace
}  // namespace platform

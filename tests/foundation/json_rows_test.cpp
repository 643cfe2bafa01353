#include "platform/foundation/json_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/text_hash.h"

namespace platform {
namespace {

constexpr std::size_t kKept = 13;

JsonRowsResult readRows(std::string text, const JsonLimits& limits = {}) {
    return parseJsonRowsTaking(std::move(text), "planes", kKept, limits);
}

// The rows read straight from the text against the rows of the parsed document's member:
// the same members in the same order, each with the same kind and values.
void expectSameRows(const JsonRows& read, const JsonRows& parsed) {
    ASSERT_EQ(read.isObject(), parsed.isObject());
    ASSERT_EQ(read.size(), parsed.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const JsonRows::Row a = read[i];
        const JsonRows::Row b = parsed[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " '" << b.key << "'");
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.keyHash, textHash(b.key));
        EXPECT_EQ(a.isArray, b.isArray);
        EXPECT_EQ(a.length, b.length);
        ASSERT_EQ(a.values.size(), b.values.size());
        for (std::size_t v = 0; v < a.values.size(); ++v) {
            EXPECT_EQ(a.values[v].kind(), b.values[v].kind()) << "value " << v;
            EXPECT_EQ(a.values[v], b.values[v]) << "value " << v;
        }
    }
}

TEST(JsonRows, ReadStraightFromTheTextTheyAreTheRowsOfTheParsedDocument) {
    const std::string longText(300, 'x');
    const std::string longKey(300, 'k');
    const char* const texts[] = {
        // An ordinary reply, with members before and after the rows.
        R"({"servertime":1700000000,"planes":{"4ca7b5":["B738","EGLL-KJFK","G-ABCD","BA123",)"
        R"(51.47,-0.45,35000,90,450,1700000000,"7000",0,""]},"extra":[{"a":null}]})",
        // Numbers of every width, at the edges of each; beyond int64 a double.
        R"({"planes":{"n":[0,127,-128,128,-129,32767,-32768,32768,-32769,2147483647,-2147483648,)"
        R"(2147483648,-2147483649]}})",
        R"({"planes":{"n":[9223372036854775807,-9223372036854775808,18446744073709551615,)"
        R"(9223372036854775808,-0,-0.0,1.0,1e2,5e-324,1.7976931348623157e308]}})",
        // Texts: empty, escaped, Unicode; the other scalars; containers keep their kind.
        R"({"planes":{"t":["","a\"b\\c\/","\u00e9\ud83d\ude80","\u0000",null,true,false,[1,[2]],)"
        R"({"k":{}},[],{}]}})",
        // Fewer values than kept, more than kept, none; values that are not arrays.
        R"({"planes":{"short":["A320",1],"long":[1,2,3,4,5,6,7,8,9,10,11,12,13,"x",[15]],)"
        R"("empty":[],"text":"not a row","null":null,"number":3,"object":{"a":[1]}}})",
        // A repeated address keeps its last value, in the place of its first.
        R"({"planes":{"a":[1],"b":[2],"a":"gone","c":[3],"a":[4,5]}})",
        // A repeated member counts by its last appearance, whatever its kind.
        R"({"planes":{"a":[1]},"planes":{"b":[2]}})",
        R"({"planes":{"a":[1]},"planes":3})",
        R"({"planes":3,"planes":{"b":[2]}})",
        // No rows: an empty object, no member, a member or a root of another kind.
        R"({"planes":{}})",
        R"({"aircraft":{"a":[1]}})",
        R"({"planes":[["a",1]]})",
        R"([{"planes":{"a":[1]}}])",
        R"("planes")",
        "7",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const JsonRowsResult read = readRows(text);
        ASSERT_TRUE(read.ok()) << read.error;
        expectSameRows(read.rows, JsonRows(parseJson(text).value["planes"], kKept));
    }

    // Texts and keys longer than a one-byte length holds.
    const std::string withLongTexts = R"({"planes":{")" + longKey + R"(":[")" + longText +
                                      R"(","",")" + std::string(255, 'y') + R"("]}})";
    const JsonRowsResult read = readRows(withLongTexts);
    ASSERT_TRUE(read.ok()) << read.error;
    expectSameRows(read.rows, JsonRows(parseJson(withLongTexts).value["planes"], kKept));
    EXPECT_EQ(read.rows[0].key, longKey);
    EXPECT_EQ(read.rows[0].values[0].stringValue(), longText);
}

TEST(JsonRows, ARepeatedKeyKeepsItsLastValueInItsFirstPlace) {
    const JsonRowsResult read = readRows(R"({"planes":{"a":[1],"b":[2],"a":"gone","a":[4,5]}})");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].key, "a");
    EXPECT_EQ(read.rows[0].length, 2u);
    EXPECT_EQ(read.rows[0].values[1], Json(5));
    EXPECT_EQ(read.rows[1].key, "b");
}

TEST(JsonRows, RefuseTheTextsThatTheParseRefuses) {
    const std::string deepInRow =
        R"({"planes":{"a":[)" + std::string(70, '[') + std::string(70, ']') + "]}}";
    const std::string deepElsewhere =
        R"({"planes":{},"x":)" + std::string(70, '[') + std::string(70, ']') + "}";
    const std::string texts[] = {
        "",
        R"({"planes":{"a":[1,2)",
        R"({"planes":{"a":[1]}} x)",
        R"({"planes":{"a":[1]},"x":tru})",                            // a fault outside the rows
        R"({"planes":{"a":[1,2,3,4,5,6,7,8,9,10,11,12,13,1.2.3]}})",  // beyond the kept values
        R"({"planes":{"a":[1e999]}})",
        R"({"planes":{"a":["\x"]}})",
        R"({"planes":{"a":[1],}})",
        R"({"planes":{"a":"b":}},"c":1})",  // a text where a value belongs, followed by a colon
        deepInRow,
        deepElsewhere,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(parseJson(text).ok());
        const JsonRowsResult read = readRows(text);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.error.rfind("JSON ", 0), 0u) << read.error;
        EXPECT_FALSE(read.rows.isObject());
        EXPECT_EQ(read.rows.size(), 0u);
    }
    EXPECT_EQ(readRows(deepInRow).error, parseJson(deepInRow).error);
    EXPECT_EQ(readRows(std::string(R"({"planes":{}})"), JsonLimits{.maxBytes = 12}).error,
              "JSON body larger than 12 bytes");
}

TEST(JsonRow, OwnsItsValuesInPlaceOrOnTheHeap) {
    const Json array = Json::array({"B738", std::string(200, 'r'), 51.5, 7, nullptr, true});
    for (const std::size_t kept : {2u, 6u, 13u}) {
        SCOPED_TRACE(kept);
        const JsonRow row(array, kept);
        JsonRow copy = row;
        const JsonRow moved = std::move(copy);
        EXPECT_EQ(moved, row);
        ASSERT_EQ(row.size(), std::min<std::size_t>(kept, 6));
        for (std::size_t i = 0; i < row.size(); ++i)
            EXPECT_EQ(moved[i], array[i]) << i;
        EXPECT_TRUE(row[row.size()].isNull());
        JsonRow assigned;
        assigned = row.view();
        EXPECT_EQ(assigned, row);
    }
    // Neighbouring values in one pass, nulls past the end.
    const JsonRow row(array, 6);
    Json values[3];
    row.view().valuesFrom(4, values);
    EXPECT_TRUE(values[0].isNull());
    EXPECT_EQ(values[1], Json(true));
    EXPECT_TRUE(values[2].isNull());
    EXPECT_TRUE(JsonRow(Json("not an array"), 13).size() == 0);
}

}  // namespace
}  // namespace platform

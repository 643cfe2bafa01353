// Documents at the size the parse takes at most, apart from the other JSON tests, which every
// sanitizer runs with threads: these take a few hundred megabytes each.

#include <gtest/gtest.h>

#include "platform/foundation/json_parse.h"

namespace platform {
namespace {

// An array of more elements than 24 bits count (two bytes each, so 32 MiB of text): all are
// kept, and none is written past the array's room.
TEST(JsonLargeDocumentTest, AnArrayOfMoreThanSixteenMillionElementsIsKeptWhole) {
    constexpr std::size_t kElements = (std::size_t{1} << 24) + 2;
    std::string text = "[";
    text.reserve(kElements * 2 + 2);
    for (std::size_t i = 0; i + 1 < kElements; ++i)
        text += "0,";
    text += "7]";
    const JsonParseResult parsed = parseJsonTaking(std::move(text));
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.value.size(), kElements);
    EXPECT_EQ(parsed.value[kElements - 1].intValue(), 7);
    EXPECT_EQ(parsed.value[kElements - 2].intValue(), 0);
}

}  // namespace
}  // namespace platform

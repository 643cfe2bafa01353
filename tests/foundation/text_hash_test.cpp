#include "platform/foundation/text_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

// The key of the reference vectors: the bytes 00 to 0f.
constexpr TextHashKey kCountingKey{0x0706050403020100, 0x0f0e0d0c0b0a0908};

TEST(TextHashTest, IsSipHash13) {
    const struct {
        TextHashKey key;
        std::string_view text;
        std::uint64_t hash;
    } cases[] = {
        // Worked out by an independent implementation of the algorithm, itself checked against
        // the published SipHash-2-4 vectors and against CPython's SipHash-1-3 (which uses a
        // zero key when PYTHONHASHSEED is 0).
        {kCountingKey, "", 0xabac0158050fc4dc},
        {kCountingKey, "a", 0x1c2697ab786a6237},
        {kCountingKey, "4ca1b2", 0x01d46e5f8672edf0},
        {kCountingKey, "00000000", 0xe37633a75a5911dd},
        {kCountingKey, "0123456789abcdef", 0xe393c48ea7bc21ef},
        {kCountingKey, "a text longer than sixteen bytes", 0xe1e54d21f51c6832},
        {{}, "abc", 13851880170939887858u},
        {{}, "4ca1b2", 13303407309773087663u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sipHash13(c.key, c.text), c.hash);
    }
}

TEST(TextHashTest, TheProcessKeyIsDrawnOnceAndKeysTheHash) {
    const TextHashKey& key = processTextHashKey();
    EXPECT_EQ(&processTextHashKey(), &key);
    EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
    EXPECT_EQ(textHash("4ca1b2"), sipHash13(key, "4ca1b2"));
    // Each half of the key changes every hash.
    const TextHashKey otherK0{key.k0 ^ 1, key.k1};
    const TextHashKey otherK1{key.k0, key.k1 ^ 1};
    EXPECT_NE(sipHash13(otherK0, "4ca1b2"), textHash("4ca1b2"));
    EXPECT_NE(sipHash13(otherK1, "4ca1b2"), textHash("4ca1b2"));
}

// Addresses that an attacker chose to share the low bits of the unkeyed standard hash spread
// over the places of a table under the keyed one.
TEST(TextHashTest, AddressesCraftedForAnUnkeyedHashSpreadOut) {
    constexpr std::size_t kCrafted = 1000;
    constexpr std::uint64_t kTableMask = 4095;
    std::vector<std::string> crafted;
    char text[16];
    for (unsigned candidate = 0; crafted.size() < kCrafted; ++candidate) {
        std::snprintf(text, sizeof text, "%08x", candidate);
        if ((std::hash<std::string_view>{}(text)&0xffff) < 32) crafted.emplace_back(text);
    }
    std::vector<int> unkeyed(kTableMask + 1), keyed(kTableMask + 1);
    for (const auto& address : crafted) {
        ++unkeyed[std::hash<std::string_view>{}(address)&kTableMask];
        ++keyed[textHash(address) & kTableMask];
    }
    EXPECT_GE(*std::ranges::max_element(unkeyed), 31);  // all in 32 places of 4096
    // 1000 evenly hashed addresses in 4096 places: hardly ever more than 5 in one.
    EXPECT_LE(*std::ranges::max_element(keyed), 10);
}

}  // namespace
}  // namespace platform

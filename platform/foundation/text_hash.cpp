/*
 * Computes a keyed 64-bit hash of text. sipHash13 spreads the key over four words of state,
 * absorbs the text eight bytes at a time and then a last word that carries the length, and folds
 * the state into one value after three finishing rounds. The key is drawn once and shared by later
 * callers in the process, so hashes from two runs cannot be compared.
 */
#include "platform/foundation/text_hash.h"

#include <bit>
#include <cstring>
#include <span>

#include "platform/foundation/random_bytes.h"

namespace platform {
namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() noexcept {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    // One compression round per 8-byte word (the "1" of SipHash-1-3).
    void absorb(std::uint64_t word) noexcept {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

// Up to eight bytes as a little-endian word, whatever the machine's order.
std::uint64_t littleEndianWord(const char* bytes, std::size_t count) noexcept {
    // The copy is a shortcut for full words and gives the same value as the loop below. memcpy is
    // used because the text may start at any address.
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes, 8);
            return word;
        }
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return word;
}

TextHashKey randomKey() {
    std::uint64_t words[2];
    fillRandom(std::as_writable_bytes(std::span(words)));
    return {words[0], words[1]};
}

}  // namespace

std::uint64_t sipHash13(const TextHashKey& key, std::string_view text) noexcept {
    SipState state{key.k0 ^ 0x736f6d6570736575, key.k1 ^ 0x646f72616e646f6d,
                   key.k0 ^ 0x6c7967656e657261, key.k1 ^ 0x7465646279746573};
    // For 19 bytes this is 16: the loop absorbs two words, and the last 3 bytes go into the final
    // word.
    const std::size_t whole = text.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8)
        state.absorb(littleEndianWord(text.data() + at, 8));
    // The last word: the remaining bytes, with the text's length in its top byte.
    state.absorb(littleEndianWord(text.data() + whole, text.size() - whole) |
                 (std::uint64_t{text.size() & 0xff} << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

const TextHashKey& processTextHashKey() {
    // A local static is initialised once even when several threads arrive together.
    static const TextHashKey key = randomKey();
    return key;
}

}  // namespace platform

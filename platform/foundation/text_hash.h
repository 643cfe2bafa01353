#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The hash for tables keyed by text that comes from outside the program (reply members,
// aircraft addresses): SipHash-1-3 under a key drawn at random for each process. A sender that
// knows the program cannot choose texts that crowd one place of such a table, as it can with an
// unkeyed hash, since it cannot know the key.
struct TextHashKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// SipHash-1-3 of `text` under `key`.
std::uint64_t sipHash13(const TextHashKey& key, std::string_view text) noexcept;

// The process's key: drawn from the system's random source at first use, then fixed.
const TextHashKey& processTextHashKey();

// sipHash13 under the process's key. Any thread.
inline std::uint64_t textHash(std::string_view text) noexcept {
    return sipHash13(processTextHashKey(), text);
}

}  // namespace platform

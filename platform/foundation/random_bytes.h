#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {

// Fills `bytes` from the system's random source (getrandom), or, on a kernel without it, from the
// library's own. For keys and values that others must not guess. Any thread.
void fillRandom(std::span<std::byte> bytes);

// `byteCount` random bytes written in the URL-safe base64 alphabet (letters, digits, '-' and '_')
// without padding: a value that stands in a URL, a header or a form as it is.
std::string randomUrlSafeText(std::size_t byteCount);

// `bytes` in the URL-safe base64 alphabet, without padding.
std::string base64UrlEncoded(std::span<const std::byte> bytes);

}  // namespace platform

/*
 * Fills buffers with random bytes and writes bytes as unpadded URL-safe text; randomUrlSafeText
 * does one after the other.
 */
#include "platform/foundation/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <random>
#include <vector>

namespace platform {

void fillRandom(std::span<std::byte> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        // Any other failure leaves the loop with the bytes so far kept; random_device fills the
        // rest.
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled == bytes.size()) return;
    std::random_device device;
    for (std::size_t i = filled; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::byte>(device() & 0xFF);
}

std::string base64UrlEncoded(std::span<const std::byte> bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    // The length rounded up: 1, 2 and 3 bytes give 2, 3 and 4 characters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    unsigned bits = 0;
    int pending = 0;
    for (const std::byte byte : bytes) {
        bits = (bits << 8) | std::to_integer<unsigned>(byte);
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            text += kAlphabet[(bits >> pending) & 0x3F];
        }
    }
    // The leftover 2 or 4 bits are padded with zeros on the right. A single byte 0xFF gives index
    // 63, then 11 padded to 110000, index 48: "_w".
    if (pending > 0) text += kAlphabet[(bits << (6 - pending)) & 0x3F];
    return text;
}

std::string randomUrlSafeText(std::size_t byteCount) {
    std::vector<std::byte> bytes(byteCount);
    fillRandom(bytes);
    return base64UrlEncoded(bytes);
}

}  // namespace platform

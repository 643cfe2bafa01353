#include "platform/foundation/large_buffers.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KX_OWN_ALLOCATOR 1  // Clang's way of saying so
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_OWN_ALLOCATOR 1
#endif

namespace platform {
namespace {

// The bytes the allocator holds in mappings of their own.
std::size_t mappedBytes() {
    return mallinfo2().hblkhd;
}

TEST(LargeBuffers, GoBackToTheSystemEveryTimeTheyAreFreed) {
#ifdef KX_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#endif
    returnLargeBuffersWhenFreed();
    // Left to itself, glibc would serve the second and third buffers of a size from the heap
    // after the first was freed, and keep them there. Just past the threshold, and a reply's size.
    for (const std::size_t size : {std::size_t{256} << 10, std::size_t{6} << 20}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << size << " bytes, round " << round);
            const std::size_t before = mappedBytes();
            auto* buffer = static_cast<volatile char*>(std::malloc(size));
            ASSERT_NE(buffer, nullptr);
            buffer[size - 1] = 1;
            EXPECT_GE(mappedBytes(), before + size);
            std::free(const_cast<char*>(buffer));
            EXPECT_EQ(mappedBytes(), before);
        }
    }
}

}  // namespace
}  // namespace platform

#include "platform/foundation/large_buffers.h"

#include <malloc.h>

namespace platform {
namespace {

// glibc's own starting threshold; setting it explicitly keeps it from rising.
constexpr int kSmallestMappedBuffer = 128 * 1024;

}  // namespace

void returnLargeBuffersWhenFreed() {
    mallopt(M_MMAP_THRESHOLD, kSmallestMappedBuffer);
}

}  // namespace platform

/*
 * Asks malloc, through two process-wide settings, to take large buffers from its heap and keep
 * freed memory there.
 */
#include "platform/graphics/picture_memory.h"

#include <malloc.h>

namespace platform {
namespace {

constexpr int kLargestHeapBuffer = 64 << 20;
constexpr int kFreedMemoryKept = 256 << 20;

}  // namespace

void keepPictureMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBuffer);
    mallopt(M_TRIM_THRESHOLD, kFreedMemoryKept);
}

}  // namespace platform

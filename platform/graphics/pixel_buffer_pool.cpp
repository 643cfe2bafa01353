/*
 * Lends out pixel buffers and gets them back through the deleter of the shared pointer that lend()
 * makes. The idle buffers sit in a block the pool owns and the deleters hold only weakly, so a
 * buffer that outlives the pool finds the block gone and is freed.
 */
#include "platform/graphics/pixel_buffer_pool.h"

#include <algorithm>
#include <mutex>

namespace platform {

struct PixelBufferPool::Returned {
    explicit Returned(size_t most) : mostIdle(most) {}
    const size_t mostIdle;
    mutable std::mutex mutex;
    std::vector<std::vector<uint32_t>> buffers;
};

PixelBufferPool::PixelBufferPool(size_t mostIdle)
    : returned_(std::make_shared<Returned>(mostIdle)) {}
PixelBufferPool::~PixelBufferPool() = default;

std::vector<uint32_t> PixelBufferPool::take(size_t count) {
    std::vector<uint32_t> buffer;
    {
        std::lock_guard lock(returned_->mutex);
        auto& buffers = returned_->buffers;
        // Capacity counts, not size, so a larger buffer can serve a smaller picture and the assign
        // below need not allocate. If none fits, the new vector grows there instead.
        const auto fits = std::find_if(buffers.begin(), buffers.end(), [&](const auto& returned) {
            return returned.capacity() >= count;
        });
        if (fits != buffers.end()) {
            buffer = std::move(*fits);
            buffers.erase(fits);
        }
    }
    // A returned buffer still holds the picture drawn on it last.
    buffer.assign(count, 0);
    return buffer;
}

std::shared_ptr<const std::vector<uint32_t>> PixelBufferPool::lend(std::vector<uint32_t> pixels) {
    return std::shared_ptr<std::vector<uint32_t>>(
        new std::vector<uint32_t>(std::move(pixels)),
        [weak = std::weak_ptr<Returned>(returned_)](std::vector<uint32_t>* buffer) {
            // Frees the vector on every way out, with its memory unless that was moved to the idle
            // list. Declared before the lock, it is destroyed after the mutex is released.
            const std::unique_ptr<std::vector<uint32_t>> owned(buffer);
            const auto returned = weak.lock();
            if (!returned) return;
            std::lock_guard lock(returned->mutex);
            if (returned->buffers.size() < returned->mostIdle)
                returned->buffers.push_back(std::move(*owned));
        });
}

size_t PixelBufferPool::idleBuffers() const {
    std::lock_guard lock(returned_->mutex);
    return returned_->buffers.size();
}

}  // namespace platform

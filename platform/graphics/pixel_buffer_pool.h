#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Pixel buffers handed on from picture to picture: once the last copy of an image made on a
// buffer from the pool is gone, the buffer comes back here for the next canvas instead of going
// back to the system. For a picture made again and again at one size (a screen's frames, a map
// layer's tiles), so that each draws on memory already in use rather than on fresh pages.
//
// The pool may be destroyed while its images live on; their buffers are then freed as usual.
// Images may be let go of, and canvases take buffers, on any thread.
class PixelBufferPool {
public:
    // Keeps at most `mostIdle` returned buffers. A screen's frames need two: one shown while the
    // next is drawn.
    explicit PixelBufferPool(size_t mostIdle = 2);
    ~PixelBufferPool();
    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;

    // A buffer of `count` transparent pixels, a returned one when there is one.
    std::vector<uint32_t> take(size_t count);
    // The pixels of an image, shared, that come back to the pool when the last copy is gone.
    std::shared_ptr<const std::vector<uint32_t>> lend(std::vector<uint32_t> pixels);

    // How many returned buffers wait for a canvas.
    size_t idleBuffers() const;

private:
    struct Returned;
    std::shared_ptr<Returned> returned_;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/graphics/pixel_buffer_pool.h"

namespace platform {

// A transparent surface of a size in points at a scale, to draw on and then take as an image
// (the phone's image context). Its pixels are allocated on the first drawing call, so a view
// whose drawing does nothing costs nothing.
class ImageCanvas {
public:
    // The pixel size is the point size times the scale, rounded up, at least one pixel. With a
    // pool, the pixels come from it and go back to it once the taken image is gone.
    ImageCanvas(Size points, double scale, PixelBufferPool* pool = nullptr);
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    DrawingContext& context() { return context_; }
    // True once anything has been done with the context.
    bool hasDrawn() const;
    // What has been drawn so far (all transparent when nothing was), a copy.
    Image image();
    // What has been drawn, its pixels handed over without a copy. The canvas starts over:
    // anything drawn afterwards goes on new transparent pixels.
    Image takeImage();

    double scale() const { return scale_; }

private:
    int pixelWidth_;
    int pixelHeight_;
    double scale_;
    PixelBufferPool* pool_;
    std::vector<uint32_t> pixels_;
    DrawingContext context_;
};

}  // namespace platform

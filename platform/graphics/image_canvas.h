#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace platform {

// A transparent surface of a size in points at a scale, to draw on and then take as an image
// (the phone's image context). Its pixels are allocated on the first drawing call, so a view
// whose drawing does nothing costs nothing.
class ImageCanvas {
public:
    // The pixel size is the point size times the scale, rounded up, at least one pixel.
    ImageCanvas(Size points, double scale);
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    DrawingContext& context() { return context_; }
    // True once anything has been done with the context.
    bool hasDrawn() const;
    // What has been drawn so far (all transparent when nothing was).
    Image image();

    double scale() const { return scale_; }

private:
    int pixelWidth_;
    int pixelHeight_;
    double scale_;
    std::vector<uint32_t> pixels_;
    DrawingContext context_;
};

}  // namespace platform

#include "platform/graphics/image_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/cairo_private.h"

namespace platform {
namespace {

int pixelsFor(double points, double scale) {
    return std::max(1, static_cast<int>(std::ceil(points * scale - 1e-9)));
}

}  // namespace

ImageCanvas::ImageCanvas(Size points, double scale)
    : pixelWidth_(pixelsFor(points.width, scale)),
      pixelHeight_(pixelsFor(points.height, scale)),
      scale_(scale),
      context_(DrawingContextAccess::make([this] {
          pixels_.assign(static_cast<size_t>(pixelWidth_) * static_cast<size_t>(pixelHeight_), 0);
          cairo_surface_t* surface = cairo_image_surface_create_for_data(
              reinterpret_cast<unsigned char*>(pixels_.data()), CAIRO_FORMAT_ARGB32, pixelWidth_,
              pixelHeight_, pixelWidth_ * 4);
          cairo_t* cairo = cairo_create(surface);
          cairo_surface_destroy(surface);  // the context holds its own reference
          cairo_scale(cairo, scale_, scale_);
          return cairo;
      })) {}

bool ImageCanvas::hasDrawn() const {
    return DrawingContextAccess::impl(context_).hasDrawn();
}

Image ImageCanvas::image() {
    auto& impl = DrawingContextAccess::impl(context_);
    if (!impl.hasDrawn()) {
        return Image(pixelWidth_, pixelHeight_, scale_,
                     std::vector<uint32_t>(static_cast<size_t>(pixelWidth_) *
                                           static_cast<size_t>(pixelHeight_)));
    }
    cairo_surface_flush(cairo_get_target(impl.cairo()));
    return Image(pixelWidth_, pixelHeight_, scale_, pixels_);
}

}  // namespace platform

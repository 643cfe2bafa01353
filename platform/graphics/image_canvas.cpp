/*
 * Draws through Cairo straight into a pixel vector the canvas owns, then gives that vector out as
 * an image. The constructor only stores a recipe for the Cairo context; running it gets the
 * pixels, from the pool or new, and wraps a surface around them. image() copies the vector and
 * leaves the drawing going, while takeImage() ends the drawing first and moves the vector out.
 */
#include "platform/graphics/image_canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/cairo_private.h"

namespace platform {
namespace {

int pixelsFor(double points, double scale) {
    // Taking off 1e-9 keeps rounding noise from adding a pixel: 20.0000000001 gives 20, while 10.2
    // points at scale 2 make 20.4 and give 21.
    return std::max(1, static_cast<int>(std::ceil(points * scale - 1e-9)));
}

}  // namespace

// context_ is the last member, so it is destroyed before the pixels its surface draws on.
ImageCanvas::ImageCanvas(Size points, double scale, PixelBufferPool* pool)
    : pixelWidth_(pixelsFor(points.width, scale)),
      pixelHeight_(pixelsFor(points.height, scale)),
      scale_(scale),
      pool_(pool),
      context_(DrawingContextAccess::make([this] {
          const size_t count = static_cast<size_t>(pixelWidth_) * static_cast<size_t>(pixelHeight_);
          if (pool_) {
              pixels_ = pool_->take(count);
          } else {
              pixels_.assign(count, 0);
          }
          // The surface keeps this address, so the vector must not be resized or moved while the
          // context lives. Four bytes a pixel without padding is the row layout Image expects.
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
    // Cairo may hold back drawing; the flush brings it into the vector before the copy.
    cairo_surface_flush(cairo_get_target(impl.cairo()));
    return Image(pixelWidth_, pixelHeight_, scale_, pixels_);
}

Image ImageCanvas::takeImage() {
    auto& impl = DrawingContextAccess::impl(context_);
    if (!impl.hasDrawn()) return image();
    // The surface draws on the pixels until it is gone: it goes before they are handed over.
    impl.startOver();
    if (pool_) {
        return Image::sharing(pixelWidth_, pixelHeight_, scale_, pool_->lend(std::move(pixels_)));
    }
    return Image(pixelWidth_, pixelHeight_, scale_, std::exchange(pixels_, {}));
}

}  // namespace platform

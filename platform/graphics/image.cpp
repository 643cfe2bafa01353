/*
 * Makes images over a shared, constant pixel vector and reads single pixels back out. Both ways of
 * making one end in the same shape check, so the readers index the vector without checks of their
 * own and rely on the caller for coordinates inside the image.
 */
#include "platform/graphics/image.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/log.h"

namespace platform {

Image::Image(int pixelWidth, int pixelHeight, double scale, std::vector<uint32_t> pixels)
    : width_(pixelWidth),
      height_(pixelHeight),
      scale_(scale),
      pixels_(std::make_shared<const std::vector<uint32_t>>(std::move(pixels))) {
    checkShape();
}

Image Image::sharing(int pixelWidth, int pixelHeight, double scale,
                     std::shared_ptr<const std::vector<uint32_t>> pixels) {
    Image image;
    image.width_ = pixelWidth;
    image.height_ = pixelHeight;
    image.scale_ = scale;
    image.pixels_ = std::move(pixels);
    image.checkShape();
    return image;
}

void Image::checkShape() const {
    const size_t count = pixels_ ? pixels_->size() : 0;
    // The sizes are tested first, so a negative one never reaches the conversion to size_t.
    // Writing the scale test as a negation also turns away NaN, which `scale_ <= 0.0` would let
    // through.
    if (width_ <= 0 || height_ <= 0 || !(scale_ > 0.0) ||
        count != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
        log("Image: " + std::to_string(count) + " pixels do not make a " + std::to_string(width_) +
            " x " + std::to_string(height_) + " image at scale " + std::to_string(scale_));
        std::abort();
    }
}

uint32_t Image::pixel(int x, int y) const {
    return (
        *pixels_)[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

Color Image::colorAt(int x, int y) const {
    const uint32_t value = pixel(x, y);
    const double alpha = static_cast<double>(value >> 24) / 255.0;
    // Fully transparent pixels have no colour to recover, and the division below would be by zero.
    if (alpha == 0.0) return Color::clearColor();
    // Dividing by the alpha undoes the premultiplication: 0x80400000 has alpha 128/255 and red
    // 64/255, which gives a red of 0.5.
    auto channel = [&](int shift) {
        return static_cast<double>((value >> shift) & 0xffu) / 255.0 / alpha;
    };
    return {channel(16), channel(8), channel(0), alpha};
}

}  // namespace platform

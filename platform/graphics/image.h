#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {

// An immutable picture: 32-bit pixels in native-endian ARGB with premultiplied alpha (the layout
// Cairo draws in), row after row without padding, and a scale of pixels per point. Copies share
// the pixels.
class Image {
public:
    // `pixels` holds pixelWidth x pixelHeight values; a size mismatch, a non-positive size or a
    // non-positive scale ends the program (it is a programming error).
    Image(int pixelWidth, int pixelHeight, double scale, std::vector<uint32_t> pixels);
    // The same over pixels shared with whoever else holds them, which must leave them as they are.
    static Image sharing(int pixelWidth, int pixelHeight, double scale,
                         std::shared_ptr<const std::vector<uint32_t>> pixels);

    // PNG in and out, JPEG out. A missing, unreadable or corrupt file gives no image and one log
    // line.
    static std::optional<Image> fromPNGFile(const std::filesystem::path& path, double scale = 1.0);
    static std::optional<Image> fromPNGData(std::span<const uint8_t> bytes, double scale = 1.0);
    // The PNG encoding of the pixels.
    std::vector<uint8_t> pngData() const;
    // Writes the PNG encoding; false, with a log line, when the file cannot be written.
    bool writePNG(const std::filesystem::path& path) const;
    // The JPEG encoding at the encoder's highest quality, drawn over white (JPEG keeps no
    // transparency); empty, with a log line, when the encoder fails.
    std::vector<uint8_t> jpegData() const;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    // The size in points: the pixel size divided by the scale.
    Size size() const { return {width_ / scale_, height_ / scale_}; }

    // The premultiplied ARGB value at a pixel; (0, 0) is the top-left corner.
    uint32_t pixel(int x, int y) const;
    // The colour at a pixel, with the premultiplication undone.
    Color colorAt(int x, int y) const;
    const std::vector<uint32_t>& pixels() const { return *pixels_; }

private:
    Image() = default;
    // Ends the program unless the pixels make the size at a positive scale.
    void checkShape() const;

    int width_ = 0;
    int height_ = 0;
    double scale_ = 0;
    std::shared_ptr<const std::vector<uint32_t>> pixels_;
};

}  // namespace platform

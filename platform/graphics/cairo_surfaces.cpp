/*
 * Carries pixels between Image and Cairo's image surfaces, and hands a Color to Cairo as its
 * source. Reading an image wraps its memory without a copy, while making one copies the surface's
 * rows into a new buffer that the Image takes over.
 */
#include <cstring>
#include <string>

#include "platform/foundation/log.h"
#include "platform/graphics/cairo_private.h"

namespace platform {

SurfacePtr surfaceReading(const Image& image) {
    // Cairo wants writable memory; the surface is only ever a source, so the pixels stay intact.
    auto* data =
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(image.pixels().data()));
    // The row length of four bytes a pixel says that rows follow each other without padding: 10
    // pixels make 40 bytes.
    return SurfacePtr(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32,
                                                          image.pixelWidth(), image.pixelHeight(),
                                                          image.pixelWidth() * 4));
}

std::optional<Image> imageFromSurface(cairo_surface_t* surface, double scale, const char* what) {
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        log(std::string("Image: cannot read ") + what + ": " + cairo_status_to_string(status));
        return std::nullopt;
    }
    // Pending drawing must reach the surface's memory before its bytes are read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (width <= 0 || height <= 0 ||
        (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
        log(std::string("Image: ") + what + " holds no picture");
        return std::nullopt;
    }
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows are copied one at a time because the stride may be longer than the pixels in a row,
    // while the image's rows are packed.
    for (int row = 0; row < height; ++row) {
        std::memcpy(pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                    data + static_cast<ptrdiff_t>(row) * stride,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    }
    // Cairo leaves the alpha byte of opaque pictures undefined.
    if (format == CAIRO_FORMAT_RGB24) {
        // For example 0x00336699 becomes 0xff336699.
        for (auto& pixel : pixels)
            pixel |= 0xff000000u;
    }
    return Image(width, height, scale, std::move(pixels));
}

void setSourceColor(cairo_t* cairo, Color color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

}  // namespace platform

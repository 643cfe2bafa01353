/*
 * Converts between images and PNG, in files or in memory. For memory, Cairo calls readBytes and
 * appendBytes with an opaque pointer to the reader or the output vector. Both decoders leave the
 * checking of the surface to imageFromSurface, passing a description of the source.
 */
#include <algorithm>
#include <string>

#include "platform/foundation/log.h"
#include "platform/graphics/cairo_private.h"
#include "platform/graphics/image.h"

// PNG in and out of images, through Cairo's PNG support.

namespace platform {
namespace {

// The position in the bytes being decoded; offset never goes past their end.
struct ByteReader {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // Comparing with what is left cannot overflow, as offset + length might. A short read is an
    // error and moves nothing: with 10 bytes and offset 8, a request for 4 finds 2 and fails.
    if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->bytes.begin() + static_cast<ptrdiff_t>(reader->offset), length, data);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    // The encoder delivers its output in pieces, in order, so each goes at the end.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<Image> Image::fromPNGFile(const std::filesystem::path& path, double scale) {
    // For a missing or corrupt file Cairo returns a surface in an error state, not null, so the
    // failure shows only in its status.
    const SurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()));
    const std::string what = "PNG file \"" + path.string() + "\"";
    return imageFromSurface(surface.get(), scale, what.c_str());
}

std::optional<Image> Image::fromPNGData(std::span<const uint8_t> bytes, double scale) {
    ByteReader reader{bytes};
    // Cairo reads the whole stream before it returns, so a reader on the stack lives long enough.
    const SurfacePtr surface(cairo_image_surface_create_from_png_stream(readBytes, &reader));
    return imageFromSurface(surface.get(), scale, "PNG data");
}

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> out;
    const SurfacePtr surface = surfaceReading(*this);
    cairo_surface_write_to_png_stream(surface.get(), appendBytes, &out);
    return out;
}

bool Image::writePNG(const std::filesystem::path& path) const {
    const SurfacePtr surface = surfaceReading(*this);
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status == CAIRO_STATUS_SUCCESS) return true;
    log("Image: cannot write PNG file \"" + path.string() +
        "\": " + cairo_status_to_string(status));
    return false;
}

}  // namespace platform

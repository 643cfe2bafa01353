// jpeglib.h uses size_t and FILE without declaring them, so <cstdio> comes first.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/graphics/image.h"

// JPEG out of images, through libjpeg-turbo.

namespace platform {
namespace {

constexpr int kHighestQuality = 100;

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps back to
// the encoder, which then gives up.
struct ErrorJump {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// The image's rows as 8-bit RGB, drawn over white: JPEG keeps no transparency.
std::vector<JSAMPLE> rgbOverWhite(const Image& image) {
    const std::vector<uint32_t>& pixels = image.pixels();
    std::vector<JSAMPLE> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const uint32_t argb : pixels) {
        // Premultiplied: each channel is at most the alpha, so adding the white that the
        // transparency lets through stays within a byte.
        const uint32_t clear = 255u - (argb >> 24);
        rgb.push_back(static_cast<JSAMPLE>(((argb >> 16) & 0xFFu) + clear));
        rgb.push_back(static_cast<JSAMPLE>(((argb >> 8) & 0xFFu) + clear));
        rgb.push_back(static_cast<JSAMPLE>((argb & 0xFFu) + clear));
    }
    return rgb;
}

// Compresses the rows into `*out` (malloc'd by libjpeg, `*size` bytes); false with `error`'s
// message when libjpeg fails. Nothing here has a destructor that the jump could skip.
bool compress(const JSAMPLE* rgb, int width, int height, ErrorJump& error, unsigned char** out,
              unsigned long* size) {
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kHighestQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(rgb + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::vector<uint8_t> Image::jpegData() const {
    const std::vector<JSAMPLE> rgb = rgbOverWhite(*this);
    ErrorJump error;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = compress(rgb.data(), width_, height_, error, &out, &size);
    std::vector<uint8_t> data;
    if (done) {
        data.assign(out, out + size);
    } else {
        log(std::string("Image: cannot encode JPEG: ") + error.message);
    }
    std::free(out);
    return data;
}

}  // namespace platform

#include <gtest/gtest.h>

// jpeglib.h uses size_t and FILE without declaring them, so <cstdio> comes first.
// clang-format off
#include <jpeglib.h>

#include <cstdio>
// clang-format on

#include <vector>

#include "platform/graphics/image.h"
#include "platform/graphics/image_canvas.h"

namespace platform {
namespace {

// A JPEG read back: its size, its RGB rows and its luminance quantisation table.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::vector<unsigned> lumaQuantisation;

    std::vector<int> at(int x, int y) const {
        const auto* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

Decoded decode(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    Decoded decoded;
    for (const UINT16 value : info.quant_tbl_ptrs[0]->quantval)
        decoded.lumaQuantisation.push_back(value);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    decoded.width = static_cast<int>(info.output_width);
    decoded.height = static_cast<int>(info.output_height);
    decoded.rgb.resize(static_cast<std::size_t>(decoded.width * decoded.height * 3));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            &decoded.rgb[info.output_scanline * static_cast<unsigned>(decoded.width) * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

void expectNear(const std::vector<int>& actual, const std::vector<int>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 3) << "channel " << i;
}

TEST(ImageJpegTest, EncodesEveryPixelAtTheHighestQualityOverWhite) {
    // 16 x 16 points at scale 2: opaque red on the left, half-transparent blue on the right,
    // nothing at all in the bottom row of blocks.
    ImageCanvas canvas({16, 16}, 2.0);
    canvas.context().setFillColor(Color::redColor());
    canvas.context().fillRect({0, 0, 8, 8});
    canvas.context().setFillColor(Color::blueColor().withAlpha(0.5));
    canvas.context().fillRect({8, 0, 8, 8});
    const std::vector<uint8_t> jpeg = canvas.image().jpegData();
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    const Decoded decoded = decode(jpeg);
    EXPECT_EQ(decoded.width, 32);
    EXPECT_EQ(decoded.height, 32);
    // Quality 100 quantises nothing away.
    EXPECT_EQ(decoded.lumaQuantisation, std::vector<unsigned>(DCTSIZE2, 1u));
    expectNear(decoded.at(4, 4), {255, 0, 0});
    expectNear(decoded.at(27, 4), {128, 128, 255});
    expectNear(decoded.at(16, 28), {255, 255, 255});
}

}  // namespace
}  // namespace platform

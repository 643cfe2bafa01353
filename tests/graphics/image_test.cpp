/*
 * Checks Image's sizes and its PNG reading and writing, both through files and through bytes in
 * memory. Pictures drawn by sample() are written out and read back, while damaged or absent input
 * has to give an empty result and a log line instead of an image. Temporary folders hold the
 * files, and LogCapture counts the messages logged while it is alive.
 */
#include "platform/graphics/image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/log.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// A 2 x 1 opaque picture without an alpha channel: red, then blue.
constexpr uint8_t kRgbPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff, 0xe2, 0x23,
    0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A 4 x 3 point picture at scale 2: opaque red on the left half, half-transparent blue on the
// right half.
Image sample() {
    ImageCanvas canvas({4, 3}, 2.0);
    canvas.context().setFillColor(Color::redColor());
    canvas.context().fillRect({0, 0, 2, 3});
    canvas.context().setFillColor(Color::blueColor().withAlpha(0.5));
    canvas.context().fillRect({2, 0, 2, 3});
    return canvas.image();
}

TEST(ImageTest, SizeInPointsIsThePixelSizeOverTheScale) {
    const Image image = sample();
    EXPECT_EQ(image.pixelWidth(), 8);
    EXPECT_EQ(image.pixelHeight(), 6);
    // 8 x 6 pixels divided by the scale of 2 give back 4 x 3 points.
    EXPECT_EQ(image.size(), (Size{4, 3}));
}

TEST(ImageTest, PngRoundTripKeepsThePixels) {
    kxtest::TempFolder folder;
    const Image original = sample();
    ASSERT_TRUE(original.writePNG(folder / "sample.png"));
    // The caller states the scale when loading; at a scale of 1 the same 8 x 6 pixels would
    // measure 8 x 6 points.
    const auto fromFile = Image::fromPNGFile(folder / "sample.png", 2.0);
    ASSERT_TRUE(fromFile);
    const auto data = original.pngData();
    const auto fromData = Image::fromPNGData(data, 2.0);
    ASSERT_TRUE(fromData);
    for (const Image* copy : {&*fromFile, &*fromData}) {
        EXPECT_EQ(copy->size(), original.size());
        EXPECT_TRUE(kxtest::colorAt(*copy, {1, 1}, Color::redColor(), 0.0));
        // Half alpha is 127.5 out of 255 and has no exact 8-bit value, so a small tolerance is
        // allowed; opaque red has to match exactly.
        EXPECT_TRUE(kxtest::colorAt(*copy, {3, 1}, Color::blueColor().withAlpha(0.5), 0.01));
    }
}

TEST(ImageTest, OpaquePngWithoutAlphaChannelLoadsOpaque) {
    const auto image = Image::fromPNGData(kRgbPng);
    ASSERT_TRUE(image);
    // Pixels read as alpha, red, green, blue from the highest byte down. The file carries no
    // alpha, so the leading ff has to be supplied on loading.
    EXPECT_EQ(image->pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(image->pixel(1, 0), 0xff0000ffu);
}

TEST(ImageTest, UnreadablePngGivesNoImageAndALogLine) {
    kxtest::TempFolder folder;
    const auto valid = sample().pngData();
    std::ofstream(folder / "notes.png") << "not a picture";
    // Half of a valid file still begins like a PNG, so reading fails only after the start has been
    // accepted.
    std::ofstream(folder / "truncated.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(valid.data()),
               static_cast<std::streamsize>(valid.size() / 2));

    struct Case {
        const char* name;
        // Loading is put off until the loop calls it, so that its log line falls within that
        // case's own capture.
        std::function<std::optional<Image>()> load;
    };
    const std::vector<Case> cases = {
        {"missing file", [&] { return Image::fromPNGFile(folder / "absent.png"); }},
        {"text file", [&] { return Image::fromPNGFile(folder / "notes.png"); }},
        {"truncated file", [&] { return Image::fromPNGFile(folder / "truncated.png"); }},
        {"no bytes", [] { return Image::fromPNGData({}); }},
        {"half the bytes",
         [&] { return Image::fromPNGData(std::span(valid).first(valid.size() / 2)); }},
    };
    for (const auto& c : cases) {
        LogCapture captured;
        EXPECT_FALSE(c.load()) << c.name;
        // Exactly one line is expected for each failure, whether the input came from a file or
        // from memory.
        EXPECT_EQ(captured.count("Image: cannot read"), 1u) << c.name;
    }
}

TEST(ImageTest, WritingIntoAMissingFolderFailsWithALogLine) {
    kxtest::TempFolder folder;
    LogCapture captured;
    // The folder "absent" was not created, and writePNG reports failure through its result and the
    // log.
    EXPECT_FALSE(sample().writePNG(folder / "absent" / "sample.png"));
    EXPECT_TRUE(captured.contains("Image: cannot write PNG file"));
}

}  // namespace
}  // namespace platform

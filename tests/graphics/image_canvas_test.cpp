#include "platform/graphics/image_canvas.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/graphics/pixel_buffer_pool.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

using kxtest::colorAt;

constexpr Color kClear = Color::clearColor();
constexpr Color kRed = Color::redColor();
constexpr Color kBlue = Color::blueColor();

// A canvas of 10 x 10 points with one rect filled.
Image filled(PixelBufferPool* pool, const Rect& rect, Color color) {
    ImageCanvas canvas({10, 10}, 2.0, pool);
    canvas.context().setFillColor(color);
    canvas.context().fillRect(rect);
    return canvas.takeImage();
}

// A taken image keeps what was drawn; the canvas goes on over new transparent pixels, and
// what it draws then never reaches the image taken before.
TEST(ImageCanvasTest, ATakenImageKeepsItsPixelsAndTheCanvasStartsOver) {
    ImageCanvas canvas({10, 10}, 2.0);
    canvas.context().setFillColor(kRed);
    canvas.context().fillRect({0, 0, 10, 10});
    const Image first = canvas.takeImage();
    EXPECT_FALSE(canvas.hasDrawn());

    canvas.context().setFillColor(kBlue);
    canvas.context().fillRect({0, 0, 5, 5});
    const Image second = canvas.takeImage();
    EXPECT_TRUE(colorAt(first, {2, 2}, kRed));
    EXPECT_TRUE(colorAt(first, {8, 8}, kRed));
    EXPECT_TRUE(colorAt(second, {2, 2}, kBlue));
    EXPECT_TRUE(colorAt(second, {8, 8}, kClear));
    EXPECT_NE(first.pixels().data(), second.pixels().data());

    // Taken with nothing drawn, an image is transparent all over.
    const Image empty = canvas.takeImage();
    EXPECT_EQ(empty.pixelWidth(), 20);
    EXPECT_TRUE(colorAt(empty, {5, 5}, kClear));
}

// A pooled canvas draws on the buffer of an image that is gone, cleared first; never on one
// that some copy still holds.
TEST(ImageCanvasTest, APooledCanvasReusesOnlyTheBuffersOfImagesThatAreGone) {
    PixelBufferPool pool;
    std::optional<Image> shown = filled(&pool, {0, 0, 10, 10}, kRed);
    const uint32_t* const firstBuffer = shown->pixels().data();
    std::optional<Image> copy = *shown;

    shown.reset();
    EXPECT_EQ(pool.idleBuffers(), 0u);  // the copy still holds it
    const Image whileHeld = filled(&pool, {0, 0, 1, 1}, kBlue);
    EXPECT_NE(whileHeld.pixels().data(), firstBuffer);
    EXPECT_TRUE(colorAt(*copy, {5, 5}, kRed));

    copy.reset();
    EXPECT_EQ(pool.idleBuffers(), 1u);
    const Image next = filled(&pool, {0, 0, 1, 1}, kBlue);
    EXPECT_EQ(next.pixels().data(), firstBuffer);
    EXPECT_EQ(pool.idleBuffers(), 0u);
    EXPECT_TRUE(colorAt(next, {0.5, 0.5}, kBlue));
    EXPECT_TRUE(colorAt(next, {5, 5}, kClear));  // nothing of the red frame is left
}

// The pool keeps a frame's worth of buffers, not every one let go of; and an image may outlive
// its pool.
TEST(ImageCanvasTest, APoolKeepsFewBuffersAndItsImagesMayOutliveIt) {
    const Image outliving = [] {
        PixelBufferPool pool;
        std::vector<Image> many;
        for (int count = 0; count < 5; ++count)
            many.push_back(filled(&pool, {0, 0, 10, 10}, kRed));
        many.clear();
        EXPECT_EQ(pool.idleBuffers(), 2u);
        return filled(&pool, {0, 0, 10, 10}, kBlue);
    }();
    EXPECT_TRUE(colorAt(outliving, {5, 5}, kBlue));
}

}  // namespace
}  // namespace platform

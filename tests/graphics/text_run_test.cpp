#include "platform/graphics/text_run.h"

#include <gtest/gtest.h>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

TEST(TextRunTest, MeasuresWithTheAdvancesOfThePinnedFaces) {
    // DejaVu Sans advances, in 2048ths of the size: H 1540, e 1260, l 569, o 1253.
    const double expected = (1540 + 1260 + 569 + 569 + 1253) / 2048.0 * 10.0;
    EXPECT_NEAR(measureRun("Hello", {10, false, false}), expected, 0.01);
    EXPECT_NEAR(measureRun("Hello", {20, false, false}), 2 * expected, 0.02);
    EXPECT_GT(measureRun("Hello", {10, true, false}), expected);
    EXPECT_EQ(measureRun("", {10, false, false}), 0.0);
}

TEST(TextRunTest, MetricsPlaceTheFaceOnItsBaseline) {
    // DejaVu Sans: ascent 1901, descent 483 and x-height 1120 in 2048ths of the size.
    const RunFontMetrics metrics = metricsOf({20, false, false});
    EXPECT_NEAR(metrics.ascent, 1901 / 2048.0 * 20, 0.1);
    EXPECT_NEAR(metrics.descent, 483 / 2048.0 * 20, 0.1);
    EXPECT_GE(metrics.lineHeight, metrics.ascent + metrics.descent - 0.1);
    EXPECT_NEAR(metrics.xHeight, 1120 / 2048.0 * 20, 0.3);
}

TEST(TextRunTest, DrawsOnTheBaselineFromItsStart) {
    ImageCanvas canvas({100, 60}, 1.0);
    const RunFont font{20, false, false};
    drawRun(canvas.context(), "x", font, {30, 40}, Color::blackColor());
    const auto ink = kxtest::inkBounds(canvas.image(), Color::clearColor());
    ASSERT_TRUE(ink);
    // A lower-case x stands on the baseline, as tall as the x-height, from the run's start.
    EXPECT_NEAR(ink->maxY(), 40, 1.0);
    EXPECT_NEAR(ink->minY(), 40 - metricsOf(font).xHeight, 1.0);
    EXPECT_NEAR(ink->minX(), 30, 1.5);
}

}  // namespace
}  // namespace platform

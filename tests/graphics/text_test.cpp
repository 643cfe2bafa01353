/*
 * Checks text from font name to pixels: which face a name resolves to, how large a text measures,
 * and where its ink lands. Measured sizes supply the limits that wrapping and drawing are then
 * held to. The drawing tests render into an image canvas and read its pixels back. The last one
 * compares drawings made in turn on one thread with drawings made on fresh threads.
 */
#include "platform/graphics/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/foundation/log.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/image_canvas.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

TEST(FontsTest, PhoneFontNamesMapOntoThePinnedFace) {
    struct Case {
        const char* phoneName;
        bool bold;
    };
    const Case cases[] = {
        {"Helvetica", false},         {"HelveticaNeue", false},  {"Helvetica-Bold", true},
        {"HelveticaNeue-Bold", true}, {"MarkerFelt-Bold", true}, {"Zapfino", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fontFaceFor(c.phoneName), (FontFace{"DejaVu Sans", c.bold})) << c.phoneName;
    }
}

TEST(FontsTest, UnknownNameIsLoggedOnce) {
    // The capture has to be in place before the first lookup, which is the one expected to log;
    // the second must add nothing.
    LogCapture captured;
    fontFaceFor("Papyrus-Condensed");
    fontFaceFor("Papyrus-Condensed");
    EXPECT_EQ(captured.count("\"Papyrus-Condensed\""), 1u);
}

TEST(TextTest, MeasuresWithTheMetricsOfThePinnedFont) {
    // DejaVu Sans advances, in 2048ths of the size: H 1540, e 1260, l 569, o 1253.
    const double expected = (1540 + 1260 + 569 + 569 + 1253) / 2048.0 * 10.0;
    const Size regular = measureText("Hello", {{"HelveticaNeue", 10}});
    // The advances add up to 5191, so the expected width is 5191 / 2048 * 10, about 25.35.
    EXPECT_NEAR(regular.width, expected, 0.01);
    EXPECT_GT(regular.height, 10.0);
    EXPECT_LT(regular.height, 13.0);
    EXPECT_GT(measureText("Hello", {{"Helvetica-Bold", 10}}).width, regular.width + 1.0);
}

TEST(TextTest, WrapsIntoTheWidthUpToTheLineLimit) {
    const std::string text = "one two three four five six seven eight";
    const double lineHeight = measureText("x", {{"Helvetica", 12}}).height;
    const double wide = measureText(text, {{"Helvetica", 12}}).width;
    // At a third of its one-line width the text needs about three lines, and breaking between
    // words leaves gaps that can push it to more, so the unlimited case accepts three to five.
    const double width = wide / 3.0;
    struct Case {
        int maxLines;
        double minHeight;
        double maxHeight;
    };
    // A limit of 0 means as many lines as the text needs.
    const Case cases[] = {{1, lineHeight, lineHeight},
                          {2, 2 * lineHeight, 2 * lineHeight},
                          {0, 3 * lineHeight, 5 * lineHeight}};
    for (const auto& c : cases) {
        const Size size =
            measureText(text, {{"Helvetica", 12}, TextAlignment::left, c.maxLines}, width);
        EXPECT_LE(size.width, width + 0.01) << c.maxLines;
        EXPECT_GE(size.height, c.minHeight - 0.01) << c.maxLines;
        EXPECT_LE(size.height, c.maxHeight + 0.01) << c.maxLines;
    }
}

TEST(TextTest, DrawsInkOnlyInsideTheLaidOutBox) {
    const Rect frame{10, 20, 100, 30};
    const TextLayout layout{{"Helvetica", 14}, TextAlignment::center, 1};
    const Size size = measureText("Kestrix", layout);
    ImageCanvas canvas({120, 60}, 2.0);
    drawText(canvas.context(), "Kestrix", layout, frame, Color::blackColor());
    const auto ink = kxtest::inkBounds(canvas.image(), Color::clearColor());
    ASSERT_TRUE(ink);
    // The box is centred across the frame, around x 60, but starts at the frame's top.
    const Rect expected{frame.midX() - size.width / 2, frame.minY(), size.width, size.height};
    // The negative inset grows the box by half a point on each side, one pixel at scale 2, which
    // leaves room for softened glyph edges.
    EXPECT_TRUE(kxtest::within(*ink, expected.insetBy(-0.5, -0.5)))
        << ink->minX() << ", " << ink->minY() << ", " << ink->width() << " x " << ink->height();
    EXPECT_GT(ink->width(), size.width * 0.8);  // the whole word is there
}

// A text laid out once is kept for the next draw of it: each drawing must come out as it does
// on a thread that never drew text before, whatever the same thread drew before it.
TEST(TextTest, TextDrawnAgainLooksAsTextDrawnTheFirstTime) {
    struct Case {
        const char* what;
        const char* text;
        TextLayout layout;
        double width;
        double scale;
        double rotation;
    };
    const TextLayout plain{{"Helvetica", 12}, TextAlignment::left, 0};
    const TextLayout centred{{"Helvetica", 12}, TextAlignment::center, 0};
    const TextLayout bold{{"Helvetica-Bold", 12}, TextAlignment::left, 0};
    const TextLayout larger{{"Helvetica", 15}, TextAlignment::left, 0};
    const TextLayout oneLine{{"Helvetica", 12}, TextAlignment::left, 1};
    // The order matters, as each case follows the drawings above it on the same thread. The second
    // repeats the first exactly, and the last returns to it after a scaled and a turned drawing.
    // The one-line case shares its width of 50 with the narrower one, so only the line limit tells
    // them apart.
    const Case cases[] = {
        {"first", "Kestrix over the sea", plain, 100, 1, 0},
        {"again", "Kestrix over the sea", plain, 100, 1, 0},
        {"narrower", "Kestrix over the sea", plain, 50, 1, 0},
        {"centred", "Kestrix over the sea", centred, 100, 1, 0},
        {"bold", "Kestrix over the sea", bold, 100, 1, 0},
        {"larger", "Kestrix over the sea", larger, 100, 1, 0},
        {"one line", "Kestrix over the sea", oneLine, 50, 1, 0},
        {"other text", "Kestrix over the bay", plain, 100, 1, 0},
        {"scale 2", "Kestrix over the sea", plain, 100, 2, 0},
        {"turned", "Kestrix over the sea", plain, 100, 1, 0.3},
        {"again at scale 1", "Kestrix over the sea", plain, 100, 1, 0},
    };
    auto draw = [](const Case& c) {
        ImageCanvas canvas({120, 80}, c.scale);
        canvas.context().translate(10, 10);
        canvas.context().rotate(c.rotation);
        drawText(canvas.context(), c.text, c.layout, {0, 0, c.width, 60}, Color::blackColor());
        return canvas.takeImage();
    };
    for (const auto& c : cases) {
        const Image afterOthers = draw(c);
        std::optional<Image> alone;
        // A new thread for each case has drawn no text yet, and joining it at once means alone is
        // filled before it is read.
        std::thread([&] { alone = draw(c); }).join();
        EXPECT_EQ(afterOthers.pixels(), alone->pixels()) << c.what;
    }
}

}  // namespace
}  // namespace platform

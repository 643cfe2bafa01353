/*
 * Checks drawing operations by the pixels they leave: a test draws on an ImageCanvas through its
 * context, takes an Image and probes single spots with colorAt. Shapes and probes are given in
 * points with y growing downward, so at scale 2 one pixel is half a point wide and probes can sit
 * close to an edge. Colours, transform and clip stay in force on a context until they are changed
 * or restore() brings back what save() kept, so the order of calls within a test decides the
 * result.
 */
#include "platform/graphics/drawing_context.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/image_canvas.h"
#include "platform/graphics/path.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

using kxtest::colorAt;

constexpr Color kClear = Color::clearColor();
constexpr Color kRed = Color::redColor();
constexpr Color kBlue = Color::blueColor();

TEST(DrawingContextTest, CanvasThatIsNeverDrawnOnStaysEmptyAndTransparent) {
    ImageCanvas canvas({10, 10}, 2.0);
    EXPECT_FALSE(canvas.hasDrawn());
    const Image image = canvas.image();
    EXPECT_EQ(image.pixelWidth(), 20);
    EXPECT_TRUE(colorAt(image, {5, 5}, kClear));
}

TEST(DrawingContextTest, FillsAndStrokesInPointsAtTheCanvasScale) {
    ImageCanvas canvas({20, 20}, 2.0);
    auto& context = canvas.context();
    context.setFillColor(kRed.withAlpha(0.5));
    context.fillRect({2, 2, 6, 6});
    context.setStrokeColor(kBlue);
    // A stroke is centred on its outline: 2 points wide along x = 10 it covers 9 to 11, which
    // leaves 11 to 17 clear inside.
    context.setLineWidth(2);
    context.strokeRect({10, 10, 8, 8});
    const Image image = canvas.image();
    EXPECT_TRUE(canvas.hasDrawn());
    EXPECT_TRUE(colorAt(image, {2, 2}, kRed.withAlpha(0.5)));
    // The fill spans 2 to 8 points. At scale 2 this probe hits the last covered pixel, 7.5 to 8,
    // and the next one the first pixel beyond it.
    EXPECT_TRUE(colorAt(image, {7.75, 7.75}, kRed.withAlpha(0.5)));
    EXPECT_TRUE(colorAt(image, {8, 8}, kClear));
    EXPECT_TRUE(colorAt(image, {10, 14}, kBlue));   // on the left edge
    EXPECT_TRUE(colorAt(image, {14, 14}, kClear));  // inside the stroked outline
}

TEST(DrawingContextTest, RestoreBringsBackColourTransformAndClip) {
    ImageCanvas canvas({20, 20}, 1.0);
    auto& context = canvas.context();
    context.setFillColor(kRed);
    context.save();
    context.setFillColor(kBlue);
    context.translate(10, 0);
    // The clip is set after the translation, so it lands at x 10 to 15, y 0 to 5 on the canvas.
    // The fill below would reach x 20 and y 10 without it.
    context.clipToRect({0, 0, 5, 5});
    context.fillRect({0, 0, 10, 10});
    context.restore();
    // No colour is set here: red has to come from restore(), and a clip still in force would
    // swallow this rect.
    context.fillRect({0, 10, 10, 10});
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {12, 2}, kBlue));
    EXPECT_TRUE(colorAt(image, {17, 2}, kClear));  // clipped
    EXPECT_TRUE(colorAt(image, {12, 7}, kClear));  // clipped
    EXPECT_TRUE(colorAt(image, {2, 2}, kClear));   // translated away
    EXPECT_TRUE(colorAt(image, {2, 15}, kRed));    // red again, untranslated and unclipped
    EXPECT_TRUE(colorAt(image, {8, 18}, kRed));
}

TEST(DrawingContextTest, RotationTurnsClockwiseOnScreen) {
    // A bar pointing right from the centre, turned a quarter turn, points down.
    ImageCanvas canvas({20, 20}, 1.0);
    auto& context = canvas.context();
    context.translate(10, 10);
    // Translating first makes (10, 10) the centre of the turn. The bar, x 0 to 10 and y -1 to 1,
    // ends up at x 9 to 11, y 10 to 20; a turn the other way would put it above the centre.
    context.rotate(std::numbers::pi / 2);
    context.setFillColor(kRed);
    context.fillRect({0, -1, 10, 2});
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {10, 15}, kRed));
    EXPECT_TRUE(colorAt(image, {15, 10}, kClear));
}

TEST(DrawingContextTest, ClearRectMakesPixelsTransparent) {
    ImageCanvas canvas({10, 10}, 1.0);
    canvas.context().setFillColor(kRed);
    canvas.context().fillRect({0, 0, 10, 10});
    // Blending a transparent colour over opaque red would leave the red, so the pixels have to be
    // replaced.
    canvas.context().clearRect({0, 0, 5, 10});
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {2, 5}, kClear));
    EXPECT_TRUE(colorAt(image, {7, 5}, kRed));
}

TEST(DrawingContextTest, DrawsAnImageScaledIntoARect) {
    ImageCanvas source({2, 2}, 1.0);
    source.context().setFillColor(kRed);
    source.context().fillRect({0, 0, 1, 2});
    source.context().setFillColor(kBlue);
    source.context().fillRect({1, 0, 1, 2});
    const Image picture = source.image();

    ImageCanvas canvas({20, 20}, 1.0);
    // Each source pixel becomes 4 x 4 points: red from x 4 to 8, blue from 8 to 12. The probes
    // keep away from the seam, where scaling may mix the two.
    canvas.context().drawImage(picture, Rect{4, 4, 8, 8});
    // Given only a point, the picture keeps its own size of 2 x 2 points and covers 16 to 18.
    canvas.context().drawImage(picture, Point{16, 16});
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {5, 8}, kRed));
    EXPECT_TRUE(colorAt(image, {11, 8}, kBlue));
    EXPECT_TRUE(colorAt(image, {13, 8}, kClear));
    EXPECT_TRUE(colorAt(image, {16, 16}, kRed));
    EXPECT_TRUE(colorAt(image, {17, 17}, kBlue));
    EXPECT_TRUE(colorAt(image, {18, 18}, kClear));
}

// A line 4 points wide from (10, 10) to (20, 10), then down to (20, 20): with butt caps and a
// mitred joint it stops at its ends and has a square corner; round caps reach 2 points past its
// ends and a round join cuts the corner's tip. save() and restore() bring the butt caps back.
TEST(DrawingContextTest, LineCapsAndJoins) {
    Path corner;
    corner.moveTo({10, 10});
    corner.lineTo({20, 10});
    corner.lineTo({20, 20});
    auto stroke = [&](auto style) {
        ImageCanvas canvas({30, 30}, 2.0);
        auto& context = canvas.context();
        context.setStrokeColor(kRed);
        context.setLineWidth(4);
        // Colour and width are set before save() and so still hold for the stub, while the caps
        // and joins chosen by style apply to the corner alone.
        context.save();
        style(context);
        context.strokePath(corner);
        context.restore();
        context.strokePath([] {
            Path stub;  // a line well away from the corner, drawn after the restore
            stub.moveTo({5, 27});
            stub.lineTo({10, 27});
            return stub;
        }());
        return canvas.image();
    };
    const Image plain = stroke([](DrawingContext&) {});
    const Image rounded = stroke([](DrawingContext& context) {
        context.setLineCap(LineCap::round);
        context.setLineJoin(LineJoin::round);
    });
    EXPECT_TRUE(colorAt(plain, {9, 10}, kClear)) << "butt cap";
    EXPECT_TRUE(colorAt(rounded, {9, 10}, kRed)) << "round cap";
    EXPECT_TRUE(colorAt(rounded, {8.6, 10}, kRed));
    // This pixel's centre, (8.25, 8.25), is about 2.47 points from the line's end at (10, 10):
    // beyond the round cap's radius of 2, yet within a square cap.
    EXPECT_TRUE(colorAt(rounded, {8.1, 8.1}, kClear)) << "the cap is round, not square";
    // The mitre's tip is at (22, 8), so this is its outermost pixel. It lies about 2.47 points
    // from the joint, out of reach of a round join.
    EXPECT_TRUE(colorAt(plain, {21.75, 8.25}, kRed)) << "mitred corner";
    EXPECT_TRUE(colorAt(rounded, {21.75, 8.25}, kClear)) << "round corner";
    EXPECT_TRUE(colorAt(rounded, {20, 21}, kRed)) << "round cap at the other end";
    for (const Image* image : {&plain, &rounded}) {
        // A round cap on the stub would reach back to x = 3 and colour this spot.
        EXPECT_TRUE(colorAt(*image, {4.5, 27}, kClear)) << "butt caps again after restore";
        EXPECT_TRUE(colorAt(*image, {5.25, 27}, kRed));
    }
}

TEST(DrawingContextTest, TransparencyLayerAppliesItsAlphaToTheWholeOnce) {
    ImageCanvas canvas({20, 10}, 1.0);
    auto& context = canvas.context();
    context.beginTransparencyLayer();
    context.setFillColor(kRed);
    context.fillRect({0, 0, 15, 10});
    context.fillRect({5, 0, 15, 10});  // overlaps the first
    // Both fills are opaque inside the layer, so the overlap is plain red before the alpha is
    // applied once. Two separate fills at 0.5 would add up to 0.75 there.
    context.endTransparencyLayer(0.5);
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {2, 5}, kRed.withAlpha(0.5)));
    EXPECT_TRUE(colorAt(image, {10, 5}, kRed.withAlpha(0.5)));  // not darker where they overlap
}

TEST(DrawingContextTest, FillsAndClipsToPaths) {
    Path triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({20, 0});
    triangle.lineTo({0, 20});
    triangle.closeSubpath();

    ImageCanvas canvas({20, 20}, 1.0);
    canvas.context().setFillColor(kRed);
    canvas.context().fillPath(triangle);
    // The clip comes after the red fill and limits only the blue one. Inside the triangle x + y is
    // below 20, so (2, 19) is in the blue rect but clipped.
    canvas.context().clipToPath(triangle);
    canvas.context().setFillColor(kBlue);
    canvas.context().fillRect({0, 0, 5, 20});
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {8, 3}, kRed));
    EXPECT_TRUE(colorAt(image, {2, 10}, kBlue));
    EXPECT_TRUE(colorAt(image, {2, 19}, kClear));  // outside the triangle, so clipped
    EXPECT_TRUE(colorAt(image, {15, 15}, kClear));
}

TEST(DrawingContextTest, FillsAPathWithALinearGradientAndKeepsTheFillColour) {
    // Red at the top blending to blue at 15 points down, held below; only inside the path.
    ImageCanvas canvas({20, 20}, 2.0);
    auto& context = canvas.context();
    context.setFillColor(Color::whiteColor());
    Path band;
    band.addRect({0, 0, 10, 20});
    context.fillPathWithLinearGradient(band, {0, 5}, {0, 15}, {{0, kRed}, {1, kBlue}});
    const Image image = canvas.image();
    EXPECT_TRUE(colorAt(image, {5, 1}, kRed));
    // Halfway between the stops the colours mix evenly. The pixel's centre is at y = 10.25, or
    // 0.525 of the way, hence the tolerance.
    EXPECT_TRUE(colorAt(image, {5, 10}, Color::rgba(0.5, 0, 0.5), 0.05));
    EXPECT_TRUE(colorAt(image, {5, 18}, kBlue));
    EXPECT_TRUE(colorAt(image, {15, 10}, kClear));

    // White was set before the gradient and not again, so this fill shows that the gradient left
    // the fill colour alone.
    context.fillRect({10, 0, 10, 20});
    EXPECT_TRUE(colorAt(canvas.image(), {15, 10}, Color::whiteColor()));
}

}  // namespace
}  // namespace platform

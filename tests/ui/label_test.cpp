/*
 * Checks where a label puts its text, in which colours, and when it asks to be redrawn. Placement
 * is judged by ink, the bounds of the pixels that differ from the white background, and compared
 * with a separate measurement of the same text. Colours are probed on the composed screen instead,
 * where the label's surroundings can be seen too.
 */
#include "platform/ui/label.h"

#include <gtest/gtest.h>

#include "platform/graphics/image_canvas.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

constexpr Color kBackground = Color::whiteColor();

// A 200 x 40 label at (60, 100) with a white background, on a double-density headless screen.
class LabelTest : public kxtest::UiTest {
protected:
    LabelTest() : UiTest(2.0) {}

    void SetUp() override {
        showWindow();
        label->setBackgroundColor(kBackground);
        label->setFont({"HelveticaNeue", 14});
        label->setText("42 of 1200 visible");
        window->addSubview(label);
    }
    // The ink of the label's text on the screen, in the label's coordinates.
    std::optional<Rect> ink() {
        // The loop runs first so that pending changes settle. The label is then rendered alone
        // into a canvas of its own size, so the result does not depend on its place at (60, 100).
        // The result can be empty, so tests assert it before use.
        driver.runUntilIdle();
        ImageCanvas canvas(label->bounds().size, 2.0);
        label->renderInContext(canvas.context());
        return kxtest::inkBounds(canvas.image(), kBackground);
    }

    std::shared_ptr<Label> label = std::make_shared<Label>(Rect{60, 100, 200, 40});
};

TEST_F(LabelTest, TextIsDrawnInItsBoxCentredVertically) {
    const Size text = measureText(label->text(), {label->font()});
    struct Case {
        TextAlignment alignment;
        double left;
    };
    // The free width decides the left edge: a text measuring 120 points would start at 0, 40 or
    // 80.
    const Case cases[] = {{TextAlignment::left, 0.0},
                          {TextAlignment::center, (200 - text.width) / 2},
                          {TextAlignment::right, 200 - text.width}};
    for (const auto& c : cases) {
        label->setTextAlignment(c.alignment);
        const auto drawn = ink();
        ASSERT_TRUE(drawn);
        const Rect expected{c.left, (40 - text.height) / 2, text.width, text.height};
        // The negative inset widens the box by half a point on each side, one pixel at this
        // density, to allow for soft glyph edges.
        EXPECT_TRUE(kxtest::within(*drawn, expected.insetBy(-0.5, -0.5)))
            << static_cast<int>(c.alignment) << ": ink at " << drawn->minX() << ", "
            << drawn->minY() << " size " << drawn->width() << " x " << drawn->height()
            << ", expected within " << expected.minX() << ", " << expected.minY() << " size "
            << expected.width() << " x " << expected.height();
        // Lying within the box is not enough, as a cut-off text would too; the ink must also fill
        // most of the measured width.
        EXPECT_GT(drawn->width(), text.width * 0.9);
    }
}

TEST_F(LabelTest, TextColourAndBackgroundShowOnTheScreen) {
    label->setTextColor(Color::redColor());
    driver.runUntilIdle();
    const Image& frame = *screen.lastFrame();
    EXPECT_TRUE(kxtest::colorAt(frame, {61, 101}, kBackground));
    EXPECT_TRUE(kxtest::colorAt(frame, {59, 101}, Color::blackColor()));  // outside the label
    // Some pixel of the text is fully red.
    bool red = false;
    // Steps of half a point visit every pixel at double density, and the search ends at the first
    // match.
    for (double x = 60; x < 260 && !red; x += 0.5) {
        for (double y = 100; y < 140 && !red; y += 0.5) {
            red = kxtest::colorAt(frame, {x, y}, Color::redColor(), 0.05);
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(LabelTest, LongTextStopsAtTheLineLimitWithinTheLabel) {
    label->setText("A long message that cannot fit on one line of this label at all");
    label->setNumberOfLines(1);
    const auto oneLine = ink();
    ASSERT_TRUE(oneLine);
    EXPECT_LE(oneLine->maxX(), 200.0);
    label->setNumberOfLines(2);
    const auto twoLines = ink();
    ASSERT_TRUE(twoLines);
    // Ink more than half as tall again shows that a second line was really drawn.
    EXPECT_GT(twoLines->height(), oneLine->height() * 1.5);
    EXPECT_LE(twoLines->maxY(), 40.0);
}

TEST_F(LabelTest, SettingTheSameTextDoesNotRedraw) {
    // This first run clears the request left from the set-up, so needsDisplay afterwards reflects
    // only the setText calls.
    driver.runUntilIdle();
    label->setText("42 of 1200 visible");
    EXPECT_FALSE(label->needsDisplay());
    label->setText("43 of 1200 visible");
    EXPECT_TRUE(label->needsDisplay());
}

}  // namespace
}  // namespace platform

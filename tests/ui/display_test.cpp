/*
 * Checks when views draw and what a headless screen then shows. A counting view in the fixture's
 * window tells drawing apart from composing: its counter goes up in draw, while the screen's own
 * count goes up with each frame put together. Most tests change a view, let the loop driver run
 * until idle, then compare the counts and probe pixels of the last frame. Others ask for an image
 * directly with renderToImage, without running the driver in between.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/ui/view.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using kxtest::colorAt;

// Fills itself with a colour and counts its draws.
class CountingView : public View {
public:
    using View::View;
    int draws = 0;
    Color fill = Color::redColor();

protected:
    // The colour is read at draw time, so a new fill shows only after a later draw; a test that
    // changes it must also call setNeedsDisplay.
    void draw(DrawingContext& context, const Rect& rect) override {
        ++draws;
        context.setFillColor(fill);
        context.fillRect(rect);
    }
};

class DisplayTest : public kxtest::UiTest {
protected:
    // Running until idle uses up the view's first draw, so tests on this fixture start with draws
    // at 1, and an expected 2 means exactly one redraw.
    void SetUp() override {
        showWindow();
        window->addSubview(view);
        driver.runUntilIdle();
    }
    std::shared_ptr<CountingView> view = std::make_shared<CountingView>(Rect{10, 10, 50, 50});
};

TEST_F(DisplayTest, RequestsWithinOneLoopTurnMakeOneDraw) {
    EXPECT_EQ(view->draws, 1);  // a new view draws once on arrival
    // Frames are compared with this starting count because the set-up has already drawn some.
    const int frames = screen.framesDrawn();
    view->setNeedsDisplay();
    view->setNeedsDisplay();
    view->setNeedsDisplay();
    EXPECT_EQ(view->draws, 1);  // nothing before the frame
    driver.runUntilIdle();
    EXPECT_EQ(view->draws, 2);
    EXPECT_EQ(screen.framesDrawn(), frames + 1);
    driver.runUntilIdle();
    EXPECT_EQ(screen.framesDrawn(), frames + 1);  // nothing asked, nothing drawn
}

TEST_F(DisplayTest, MovingAViewComposesAFrameWithoutRedrawingIt) {
    const int frames = screen.framesDrawn();
    view->setCenter({100, 100});
    view->setAlpha(0.5);
    driver.runUntilIdle();
    EXPECT_EQ(screen.framesDrawn(), frames + 1);
    EXPECT_EQ(view->draws, 1);
    // Centred on (100, 100), the 50 x 50 view covers 75 to 125, and red at alpha 0.5 over black
    // gives (0.5, 0, 0). Its old place, which held (20, 20), is black again.
    EXPECT_TRUE(colorAt(*screen.lastFrame(), {100, 100}, Color::rgba(0.5, 0, 0)));
    EXPECT_TRUE(colorAt(*screen.lastFrame(), {20, 20}, Color::blackColor()));
}

// Frames are drawn on the memory of frames that were let go of: a frame still held keeps its
// picture while the next ones are drawn, and a reused frame shows nothing of the one before.
TEST_F(DisplayTest, AFrameHeldStaysAsItWasWhileLaterFramesAreDrawn) {
    std::optional<Image> held = screen.renderToImage();
    view->fill = Color::blueColor();
    view->setNeedsDisplay();
    for (int frame = 0; frame < 3; ++frame) {
        const Image later = screen.renderToImage();
        EXPECT_TRUE(colorAt(later, {20, 20}, Color::blueColor()));
    }
    EXPECT_TRUE(colorAt(*held, {20, 20}, Color::redColor()));
    // Once the held frame is let go, its memory may serve the frames below, so red or blue left at
    // (20, 20) would show that a reused frame was not cleared.
    held.reset();
    view->removeFromSuperview();
    for (int frame = 0; frame < 3; ++frame) {
        const Image later = screen.renderToImage();
        EXPECT_TRUE(colorAt(later, {20, 20}, Color::blackColor()));
    }
}

TEST_F(DisplayTest, ResizingRedraws) {
    // Only the size changes, from 50 x 50 to 80 x 80; unlike a move, that needs the content drawn
    // anew.
    view->setFrame({10, 10, 80, 80});
    driver.runUntilIdle();
    EXPECT_EQ(view->draws, 2);
}

TEST_F(DisplayTest, HiddenViewDrawsWhenShownAgain) {
    view->setHidden(true);
    // A request made while hidden is kept, not dropped: draws stays at 1 through the next run and
    // reaches 2 once the view is shown.
    view->setNeedsDisplay();
    driver.runUntilIdle();
    EXPECT_EQ(view->draws, 1);
    EXPECT_TRUE(colorAt(*screen.lastFrame(), {20, 20}, Color::blackColor()));
    view->setHidden(false);
    driver.runUntilIdle();
    EXPECT_EQ(view->draws, 2);
    EXPECT_TRUE(colorAt(*screen.lastFrame(), {20, 20}, Color::redColor()));
}

TEST_F(DisplayTest, ComposesBackgroundsDrawingsAlphaAndClipsInOrder) {
    auto panel = std::make_shared<View>(Rect{100, 100, 100, 100});
    panel->setBackgroundColor(Color::blueColor());
    panel->setClipsToBounds(true);
    // In window coordinates this view covers 150 to 250 both ways, while the panel ends at 200. So
    // (170, 170) lies in both, and (220, 220) lies in the inner view alone.
    auto inner = std::make_shared<CountingView>(Rect{50, 50, 100, 100});  // half outside
    inner->fill = Color::whiteColor();
    inner->setAlpha(0.5);
    panel->addSubview(inner);
    window->addSubview(panel);
    driver.runUntilIdle();
    const Image& frame = *screen.lastFrame();
    EXPECT_TRUE(colorAt(frame, {120, 120}, Color::blueColor()));
    EXPECT_TRUE(colorAt(frame, {170, 170}, Color::rgba(0.5, 0.5, 1.0)));  // white at half over blue
    EXPECT_TRUE(colorAt(frame, {220, 220}, Color::blackColor()));         // clipped away
    EXPECT_TRUE(colorAt(frame, {20, 20}, Color::redColor()));             // the first view
}

TEST_F(DisplayTest, RenderInContextDrawsAViewInItsOwnCoordinates) {
    // The scale of 2 gives more pixels, yet the image still measures 50 x 50 points. Red at (1, 1)
    // shows that the view's origin of (10, 10) in the window is not applied.
    ImageCanvas canvas(view->bounds().size, 2.0);
    view->renderInContext(canvas.context());
    const Image image = canvas.image();
    EXPECT_EQ(image.size(), (Size{50, 50}));
    EXPECT_TRUE(colorAt(image, {1, 1}, Color::redColor()));
}

TEST_F(DisplayTest, HeadlessScreenWritesTheScreenAsPng) {
    kxtest::TempFolder folder;
    ASSERT_TRUE(screen.writePNG(folder / "screen.png"));
    const auto read = Image::fromPNGFile(folder / "screen.png");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), (Size{320, 480}));
    // PNG is lossless, so the pixels read back must equal the frame exactly, with no tolerance.
    EXPECT_EQ(read->pixels(), screen.lastFrame()->pixels());
    EXPECT_TRUE(colorAt(*read, {30, 30}, Color::redColor()));
}

TEST(HeadlessScreenTest, FramesAreTheScreenSizeTimesTheScale) {
    // Declared first so that it is destroyed last, after the screen and the window.
    kxtest::LoopDriver driver;
    auto window = std::make_shared<Window>(2.0);
    HeadlessScreen screen(window);
    const Image frame = screen.renderToImage();
    EXPECT_EQ(frame.pixelWidth(), 640);
    EXPECT_EQ(frame.pixelHeight(), 960);
    EXPECT_EQ(frame.size(), (Size{320, 480}));
}

}  // namespace
}  // namespace platform

#include "platform/ui/sdl_screen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/ui/tap_gesture_recognizer.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

// Opens the desktop window on the display there is (Xvfb in the test run), pumps it on the
// manual clock and closes it. Skipped where there is no display.
class SdlScreenTest : public testing::Test {
protected:
    void SetUp() override {
        screen = SdlScreen::open(window, "Kestrix test");
        if (!screen) GTEST_SKIP() << "no display to open a window on";
        screen->setEventHandler([this](DesktopWindowEvent event) { events.push_back(event); });
    }

    kxtest::LoopDriver driver;
    std::shared_ptr<Window> window = std::make_shared<Window>(1.0);
    std::unique_ptr<SdlScreen> screen;
    std::vector<DesktopWindowEvent> events;
};

TEST_F(SdlScreenTest, PresentsFramesFromTheMainLoopTimer) {
    EXPECT_EQ(screen->framesPresented(), 0);
    driver.advance(SdlScreen::kFrameInterval);
    EXPECT_EQ(screen->framesPresented(), 1);
    driver.advance(5 * SdlScreen::kFrameInterval);
    EXPECT_EQ(screen->framesPresented(), 1);  // nothing changed, nothing presented
    window->setNeedsFrame();
    driver.advance(SdlScreen::kFrameInterval);
    EXPECT_EQ(screen->framesPresented(), 2);
}

TEST_F(SdlScreenTest, MouseIsTheFingerAndTheCloseButtonIsReported) {
    window->makeKeyAndVisible();
    int taps = 0;
    Point where;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) {
        ++taps;
        where = r.locationInView(nullptr);
    });
    window->addGestureRecognizer(tap);

    SDL_Event event{};
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 100;
        event.button.y = 200;
        SDL_PushEvent(&event);
    }
    event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    driver.advance(SdlScreen::kFrameInterval);

    EXPECT_EQ(taps, 1);
    EXPECT_EQ(where, (Point{100, 200}));
    EXPECT_EQ(events, std::vector<DesktopWindowEvent>{DesktopWindowEvent::closeRequested});
}

}  // namespace
}  // namespace platform

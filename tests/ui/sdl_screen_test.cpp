/*
 * Runs a real desktop window through SDL: frames, mouse, keyboard, clipboard and scaling. Tests
 * push events onto SDL's own queue, where they wait until driver.advance() reaches the next frame
 * tick; the screen then takes them, passes them to the window or the event handler, and presents a
 * frame if something changed. Checks on their effects therefore come after an advance. The scaled
 * tests also read pixels back from the renderer, and the key table at the end needs no window.
 */
#include "platform/ui/sdl_screen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/pasteboard.h"
#include "platform/ui/sdl_keyboard.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window_fit.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

// Opens the desktop window on the display there is (Xvfb in the test run), pumps it on the
// manual clock and closes it. Skipped where there is no display.
class SdlScreenTest : public testing::Test {
protected:
    void SetUp() override {
        screen = SdlScreen::open(window, "Kestrix test");
        // Skipping in SetUp also keeps the test body from running, so the tests can use screen
        // without checking it.
        if (!screen) GTEST_SKIP() << "no display to open a window on";
        screen->setEventHandler([this](DesktopWindowEvent event) { events.push_back(event); });
    }

    // Declared first so that it is built before the screen opens and destroyed after the screen
    // has gone.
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
    // Press and release are both queued before the loop runs, so one tick has to handle the whole
    // tap, and the quit after it, in order.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 100;
        event.button.y = 200;
        SDL_PushEvent(&event);
    }
    // SDL_Event is a union, so it is cleared before it becomes another kind of event.
    event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    driver.advance(SdlScreen::kFrameInterval);

    EXPECT_EQ(taps, 1);
    EXPECT_EQ(where, (Point{100, 200}));
    EXPECT_EQ(events, std::vector<DesktopWindowEvent>{DesktopWindowEvent::closeRequested});
}

// The window at scale 2 (640 x 960 pixels of its own) with a red band along the top, where the
// toolbar is, and a blue one along the bottom, where the count label is. Drawn by SDL's software
// renderer, whose picture can be read back after it is shown.
class ScaledSdlScreenTest : public testing::Test {
protected:
    // Opaque pixels in ARGB8888 order, the format shownRow() asks for.
    static constexpr uint32_t kRed = 0xffff0000u;
    static constexpr uint32_t kBlue = 0xff0000ffu;

    void SetUp() override {
        // SDL reads this hint when it creates a renderer, so it has to be set before the screen
        // opens.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        for (const auto& [frame, colour] : {std::pair{Rect{0, 0, 320, 44}, Color::redColor()},
                                            std::pair{Rect{0, 460, 320, 20}, Color::blueColor()}}) {
            auto band = std::make_shared<View>(frame);
            band->setBackgroundColor(colour);
            window->addSubview(band);
        }
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        screen = SdlScreen::open(window, "Kestrix test");
        if (!screen) GTEST_SKIP() << "no display to open a window on";
        desktopWindow = SDL_GetWindowFromID(screen->desktopWindowId());
        ASSERT_NE(desktopWindow, nullptr);
    }
    // GoogleTest calls TearDown even after a skip in SetUp, so the hint does not leak into later
    // tests.
    void TearDown() override { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }

    Size windowSize() const {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(desktopWindow, &width, &height);
        return {static_cast<double>(width), static_cast<double>(height)};
    }

    // What the window shows, one row of pixels.
    std::vector<uint32_t> shownRow(int y) const {
        const int width = static_cast<int>(windowSize().width);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        const SDL_Rect line{0, y, width, 1};
        // The pitch is four bytes for each pixel. This is EXPECT because the ASSERT macros need a
        // function returning void.
        EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(desktopWindow), &line,
                                       SDL_PIXELFORMAT_ARGB8888, row.data(), width * 4),
                  0)
            << SDL_GetError();
        return row;
    }

    kxtest::LoopDriver driver;
    std::shared_ptr<Window> window = std::make_shared<Window>(2.0);
    std::unique_ptr<SdlScreen> screen;
    SDL_Window* desktopWindow = nullptr;
};

TEST_F(ScaledSdlScreenTest, OpensResizableAndFittingTheDisplaysUsableArea) {
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    // 640 x 960 is 320 x 480 points at scale 2. The expected size is computed from the display's
    // usable area, so the check holds on displays of other sizes too. The fixed case below is one
    // example: 960 does not fit in 768, and shrinking by 0.8 gives 512 x 768.
    EXPECT_EQ(windowSize(), firstWindowSize({640, 960}, {static_cast<double>(usable.w),
                                                         static_cast<double>(usable.h)}));
    EXPECT_NE(SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_RESIZABLE, 0u);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    if (display.w == 1024 && display.h == 768) {
        EXPECT_EQ(windowSize(), (Size{512, 768}));
    }
}

// The whole screen is shown, its top band in the window's first row and its bottom band in the
// last, however the window is sized; the mouse lands where the screen is shown.
TEST_F(ScaledSdlScreenTest, ShowsTheWholeScreenAndTakesTheMouseWhereItIsShown) {
    driver.advance(SdlScreen::kFrameInterval);
    ASSERT_EQ(screen->framesPresented(), 1);
    const int width = static_cast<int>(windowSize().width);
    const int height = static_cast<int>(windowSize().height);
    EXPECT_EQ(shownRow(0)[static_cast<size_t>(width / 2)], kRed);
    EXPECT_EQ(shownRow(height - 1)[static_cast<size_t>(width / 2)], kBlue);

    // Made wider than its shape: black bars beside the screen, which keeps its shape.
    SDL_SetWindowSize(desktopWindow, 800, 600);
    // The resize reaches the screen through the event queue, possibly some ticks later, so this
    // waits for the second frame but gives up after 100 ticks.
    for (int tick = 0; tick < 100 && screen->framesPresented() < 2; ++tick)
        driver.advance(SdlScreen::kFrameInterval);
    ASSERT_EQ(screen->framesPresented(), 2) << "no frame after the resize";
    // In 800 x 600 the height decides the scale: 600 / 480 is 1.25 pixels a point, so the picture
    // is 400 wide and spans x 200 to 600. Columns 100 and 700 fall in the bars, 400 in the middle
    // of the screen.
    const auto top = shownRow(0);
    const auto bottom = shownRow(599);
    EXPECT_EQ(top[100], 0xff000000u);
    EXPECT_EQ(top[400], kRed);
    EXPECT_EQ(bottom[400], kBlue);
    EXPECT_EQ(bottom[700], 0xff000000u);

    std::vector<Point> taps;
    window->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        [&](GestureRecognizer& r) { taps.push_back(r.locationInView(nullptr)); }));
    // Taken back through the same scale: (400 - 200) / 1.25 is 160 and 300 / 1.25 is 240; (599 -
    // 200) / 1.25 is 319.2 and 599 / 1.25 is 479.2, still just inside the screen.
    for (const Point at : {Point{200, 0}, Point{400, 300}, Point{599, 599}}) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int>(at.x);
            event.button.y = static_cast<int>(at.y);
            SDL_PushEvent(&event);
        }
        driver.advance(SdlScreen::kFrameInterval);
    }
    EXPECT_EQ(taps, (std::vector<Point>{{0, 0}, {160, 240}, {319.2, 479.2}}));
}

TEST_F(SdlScreenTest, TypingAndTheDesktopClipboardReachTheFieldBeingEdited) {
    window->makeKeyAndVisible();
    auto field = std::make_shared<TextField>(Rect{20, 100, 260, 30});
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    Pasteboard::general().setString("Stansted");

    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The trailing space is what the backspace removes: "Luton " becomes "Luton", and the paste
    // then adds "Stansted". The three events are handled in the order they were queued.
    SDL_strlcpy(event.text.text, "Luton ", sizeof event.text.text);
    SDL_PushEvent(&event);
    const auto press = [](SDL_Keycode key, Uint16 modifiers) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = key;
        down.key.keysym.mod = modifiers;
        SDL_PushEvent(&down);
    };
    press(SDLK_BACKSPACE, KMOD_NONE);
    press(SDLK_v, KMOD_LCTRL);
    driver.advance(SdlScreen::kFrameInterval);

    EXPECT_EQ(field->text(), "LutonStansted");
    // SDL hands out a copy that the caller must free with SDL_free.
    char* desktop = SDL_GetClipboardText();
    EXPECT_STREQ(desktop, "Stansted");
    SDL_free(desktop);
}

TEST(SdlKeyboardTest, KeysThatEditTextBecomeKeyPresses) {
    struct Case {
        SDL_Keycode sym;
        Uint16 modifiers;
        // Empty where keyPressFor() must give nothing.
        std::optional<KeyPress> press;
    };
    const Case cases[] = {
        {SDLK_RETURN, KMOD_NONE, KeyPress{Key::returnKey}},
        {SDLK_KP_ENTER, KMOD_NONE, KeyPress{Key::returnKey}},
        {SDLK_BACKSPACE, KMOD_NONE, KeyPress{Key::backspace}},
        {SDLK_DELETE, KMOD_NONE, KeyPress{Key::deleteForward}},
        {SDLK_LEFT, KMOD_LSHIFT, KeyPress{Key::left, 0, true, false}},
        {SDLK_RIGHT, KMOD_RSHIFT, KeyPress{Key::right, 0, true, false}},
        {SDLK_HOME, KMOD_NONE, KeyPress{Key::home}},
        {SDLK_END, KMOD_SHIFT, KeyPress{Key::end, 0, true, false}},
        {SDLK_ESCAPE, KMOD_NONE, KeyPress{Key::escape}},
        {SDLK_TAB, KMOD_NONE, KeyPress{Key::tab}},
        {SDLK_a, KMOD_LCTRL, KeyPress::commandLetter('a')},
        {SDLK_z, KMOD_RCTRL, KeyPress::commandLetter('z')},
        {SDLK_a, KMOD_NONE, std::nullopt},  // typed text arrives as text
        {SDLK_F5, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.modifiers;
        const auto press = keyPressFor(key);
        // ASSERT, because the comparisons below dereference both presses; the continue then leaves
        // out the keys for which neither side has one.
        ASSERT_EQ(press.has_value(), c.press.has_value());
        if (!press) continue;
        EXPECT_EQ(press->key, c.press->key);
        EXPECT_EQ(press->letter, c.press->letter);
        EXPECT_EQ(press->shift, c.press->shift);
        EXPECT_EQ(press->command, c.press->command);
    }
}

}  // namespace
}  // namespace platform

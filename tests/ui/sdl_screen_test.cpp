#include "platform/ui/sdl_screen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/ui/pasteboard.h"
#include "platform/ui/sdl_keyboard.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "platform/ui/text_field.h"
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

TEST_F(SdlScreenTest, TypingAndTheDesktopClipboardReachTheFieldBeingEdited) {
    window->makeKeyAndVisible();
    auto field = std::make_shared<TextField>(Rect{20, 100, 260, 30});
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    Pasteboard::general().setString("Stansted");

    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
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
    char* desktop = SDL_GetClipboardText();
    EXPECT_STREQ(desktop, "Stansted");
    SDL_free(desktop);
}

TEST(SdlKeyboardTest, KeysThatEditTextBecomeKeyPresses) {
    struct Case {
        SDL_Keycode sym;
        Uint16 modifiers;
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

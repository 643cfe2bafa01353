#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace platform {

class Timer;

// What the desktop window reports about itself; the application's lifecycle maps these.
enum class DesktopWindowEvent { closeRequested, minimized, restored };

// Shows a window in a desktop window (SDL2) and makes the mouse the finger. The desktop window
// first opens at 320 x 480 points times the window's scale, or smaller where the display's usable
// area is smaller; it can be resized, and the screen is scaled to fill it with its shape kept
// (black bars beside or above it). The mouse is the finger: a click taps, a drag pans, a held
// button long-presses, and each wheel step scrolls the view under the pointer that scrolls (a
// table) or else is a pinch at the pointer (1.25 times spread per step up, pinched per step
// down). Its events are pumped and its frames shown from a repeating 60 Hz
// timer on the main run loop, never from another thread. Main thread only.
class SdlScreen final : public WindowHost {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr double kWheelStepScale = 1.25;

    // Opens the desktop window; nullptr, with a log line, when there is no display to open it on.
    static std::unique_ptr<SdlScreen> open(std::shared_ptr<Window> window,
                                           const std::string& title);
    ~SdlScreen();
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    void setEventHandler(std::function<void(DesktopWindowEvent)> handler) {
        eventHandler_ = std::move(handler);
    }
    int framesPresented() const { return framesPresented_; }
    // The desktop window's SDL id, for a test that looks at what it shows.
    uint32_t desktopWindowId() const;

private:
    struct Native;
    SdlScreen(std::shared_ptr<Window> window, std::unique_ptr<Native> native);

    void windowNeedsFrame(Window&) override {}
    // One tick of the timer: the pending events, then a frame when one is wanted.
    void pump();
    void report(DesktopWindowEvent event);
    void holdOffScreenSaver(bool holdOff);
    void present();
    // The window point under a mouse position in the desktop window's coordinates.
    Point pointFor(int x, int y) const;

    std::shared_ptr<Window> window_;
    std::unique_ptr<Native> native_;
    std::shared_ptr<Timer> timer_;
    std::function<void(DesktopWindowEvent)> eventHandler_;
    int framesPresented_ = 0;
    bool fingerDown_ = false;
    bool screenSaverHeldOff_ = false;
};

}  // namespace platform

/*
 * Opens an SDL window, turns its mouse and keyboard events into touches, keys, scrolls and pinches
 * on a Window, and copies that window's rendered frames to the display. open() builds the SDL
 * objects and hands them to the constructor, which becomes the window's host, connects the general
 * pasteboard to the desktop and starts a repeating timer. Each tick runs pump(), which drains the
 * event queue and then presents a frame if one is wanted. Mouse positions and frames both go
 * through fittedRect(), so a click lands on what is drawn under it.
 */
#include "platform/ui/sdl_screen.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/sdl_keyboard.h"
#include "platform/ui/window_fit.h"

namespace platform {
namespace {

// Rounds to the nearest pixel, where a plain cast would cut 479.9 to 479.
int pixels(double length) {
    return static_cast<int>(std::lround(length));
}

// The part of the first display that windows may take (without its panels), in pixels; the
// whole display when SDL cannot tell, and `unknown` when it cannot tell that either.
Size usableArea(Size unknown) {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) {
        return unknown;
    }
    return {static_cast<double>(area.w), static_cast<double>(area.h)};
}

// Once the window manager has framed the window, shrinks it when its frame would reach past the
// usable area. Without a window manager (or one that does not say) there is no frame.
void fitFrameToUsableArea(SDL_Window* window, Size screenPixels) {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
    const Size usable = usableArea(screenPixels);
    // The frame is passed as one size, left plus right by top plus bottom: side borders of 1 and a
    // title bar of 30 over a bottom border of 1 give 2 x 31.
    const Size fitted =
        firstWindowSize(screenPixels, usable,
                        {static_cast<double>(left + right), static_cast<double>(top + bottom)});
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // Only ever shrinks; a window that already fits both ways keeps its size.
    if (fitted.width < width || fitted.height < height) {
        SDL_SetWindowSize(window, pixels(fitted.width), pixels(fitted.height));
    }
}

}  // namespace

// Owns the SDL objects and one use of the video subsystem, so a return from open() at any point
// after this exists releases whatever was made so far.
struct SdlScreen::Native {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Size screenPixels;  // the frames' size: the screen at the window's scale

    // The texture goes before its renderer, the renderer before its window, and the video
    // subsystem after all three.
    ~Native() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With nothing else of SDL in use, its helpers (the desktop bus among them) go too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

std::unique_ptr<SdlScreen> SdlScreen::open(std::shared_ptr<Window> window,
                                           const std::string& title) {
    // Checked before Native exists, because Native's destructor gives back an initialization that
    // must have succeeded.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(std::string("Desktop window: no display to open it on: ") + SDL_GetError());
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    // Without a display SDL falls back to drivers that show nothing; only a user who asks for
    // one by name gets it.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        log("Desktop window: no display to open it on");
        return nullptr;
    }
    // At a window scale of 2 the frames are 640 x 960 pixels. The texture is made at this size and
    // keeps it, however the desktop window is resized.
    native->screenPixels = {std::round(Screen::kSize.width * window->scale()),
                            std::round(Screen::kSize.height * window->scale())};
    const Size first = firstWindowSize(native->screenPixels, usableArea(native->screenPixels));
    native->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      pixels(first.width), pixels(first.height),
                                      SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    // Each step runs only if the one before it succeeded, so the texture check at the end also
    // catches a failed window or renderer.
    if (native->window) {
        fitFrameToUsableArea(native->window, native->screenPixels);
        SDL_SetWindowMinimumSize(native->window, pixels(Screen::kSize.width / 2),
                                 pixels(Screen::kSize.height / 2));
        native->renderer = SDL_CreateRenderer(native->window, -1, 0);
    }
    if (native->renderer) {
        // Frames shown at another size than their own are smoothed, not picked pixel by pixel.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // The frames' pixels are Cairo's: native-endian ARGB, which SDL calls ARGB8888.
        native->texture = SDL_CreateTexture(
            native->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
            pixels(native->screenPixels.width), pixels(native->screenPixels.height));
    }
    if (!native->texture) {
        log(std::string("Desktop window: cannot open it: ") + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlScreen>(new SdlScreen(std::move(window), std::move(native)));
}

SdlScreen::SdlScreen(std::shared_ptr<Window> window, std::unique_ptr<Native> native)
    : window_(std::move(window)), native_(std::move(native)) {
    // The host and the clipboard store set here are withdrawn in the destructor, so neither is
    // left in use after this object.
    window_->setHost(this);
    Pasteboard::general().setStore(desktopClipboard());
    SDL_StartTextInput();
    // The callback captures this, so the timer has to be invalidated before the object goes.
    timer_ = Timer::scheduled(kFrameInterval, true, [this](Timer&) { pump(); });
    window_->setNeedsFrame();
}

SdlScreen::~SdlScreen() {
    timer_->invalidate();
    window_->setHost(nullptr);
    Pasteboard::general().setStore(std::nullopt);
    // Gives the screen saver back if it was held off, while SDL's video is still up: native_ is
    // released only after this body.
    holdOffScreenSaver(false);
}

uint32_t SdlScreen::desktopWindowId() const {
    return SDL_GetWindowID(native_->window);
}

// Undoes the scaling and the bars. If the screen is shown from x 160 with a width of 640, mouse x
// 480 gives (480 - 160) * 320 / 640 = 160, the middle. A position over a bar gives a point outside
// the screen, which is passed on as it is.
Point SdlScreen::pointFor(int x, int y) const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(native_->window, &width, &height);
    const Rect shown =
        fittedRect(Screen::kSize, {static_cast<double>(width), static_cast<double>(height)});
    // An empty rectangle would mean dividing by zero below.
    if (shown.isEmpty()) return {};
    return {(x - shown.minX()) * Screen::kSize.width / shown.width(),
            (y - shown.minY()) * Screen::kSize.height / shown.height()};
}

void SdlScreen::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                report(DesktopWindowEvent::closeRequested);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    report(DesktopWindowEvent::minimized);
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    report(DesktopWindowEvent::restored);
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Uncovered or resized contents have to be shown again even when nothing in
                    // the window has changed.
                    window_->setNeedsFrame();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                // Motion and release count only between a left press seen here and its release, so
                // the window gets no move or end without a beginning.
                fingerDown_ = true;
                window_->touchBegan(pointFor(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (fingerDown_) window_->touchMoved(pointFor(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !fingerDown_) break;
                fingerDown_ = false;
                window_->touchEnded(pointFor(event.button.x, event.button.y));
                break;
            case SDL_TEXTINPUT:
                window_->insertText(event.text.text);
                break;
            case SDL_KEYDOWN:
                // Plain letters give no key here and come through SDL_TEXTINPUT instead, so none
                // is entered twice.
                if (const auto key = keyPressFor(event.key.keysym)) window_->keyPressed(*key);
                break;
            case SDL_MOUSEWHEEL: {
                if (event.wheel.y == 0) break;
                int x = 0;
                int y = 0;
                // The wheel event is read only for its steps; the pointer's position is asked for
                // separately.
                SDL_GetMouseState(&x, &y);
                const Point point = pointFor(x, y);
                if (!window_->scrollWheel(point, event.wheel.y)) {
                    // Two steps up give 1.25 * 1.25 = 1.5625, one step down 1 / 1.25 = 0.8.
                    window_->pinch(point, std::pow(kWheelStepScale, event.wheel.y));
                }
                break;
            }
            default:
                break;
        }
    }
    // Asked on each tick, so a change by the application takes effect at the next one; repeats of
    // the same value never reach SDL.
    holdOffScreenSaver(Application::sharedApplication().isIdleTimerDisabled());
    // Comes after the whole queue, so many mouse moves within one tick cost a single rendering.
    if (window_->needsFrame()) present();
}

void SdlScreen::report(DesktopWindowEvent event) {
    if (eventHandler_) eventHandler_(event);
}

void SdlScreen::holdOffScreenSaver(bool holdOff) {
    if (holdOff == screenSaverHeldOff_) return;
    screenSaverHeldOff_ = holdOff;
    if (holdOff) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlScreen::present() {
    const Image frame = window_->renderFrame();
    // The null rectangle updates the whole texture, so the frame must be screenPixels in size. The
    // last argument is the bytes per row at 4 a pixel: 640 pixels give 2560.
    SDL_UpdateTexture(native_->texture, nullptr, frame.pixels().data(), frame.pixelWidth() * 4);
    int width = 0;
    int height = 0;
    // Drawing is in the renderer's pixels and the mouse in window coordinates, so this asks the
    // renderer where pointFor() asks the window.
    SDL_GetRendererOutputSize(native_->renderer, &width, &height);
    const Rect shown = fittedRect(native_->screenPixels,
                                  {static_cast<double>(width), static_cast<double>(height)});
    const SDL_Rect target{pixels(shown.minX()), pixels(shown.minY()), pixels(shown.width()),
                          pixels(shown.height())};
    // Everything is cleared to black first; what the frame does not cover remains as the bars.
    SDL_SetRenderDrawColor(native_->renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(native_->renderer);
    SDL_RenderCopy(native_->renderer, native_->texture, nullptr, &target);
    SDL_RenderPresent(native_->renderer);
    ++framesPresented_;
}

}  // namespace platform

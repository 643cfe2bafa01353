#pragma once

#include <memory>

#include "platform/graphics/image.h"
#include "platform/graphics/pixel_buffer_pool.h"
#include "platform/ui/key_input.h"
#include "platform/ui/screen.h"
#include "platform/ui/touch_session.h"
#include "platform/ui/view.h"

namespace platform {

class ViewController;
class Window;

// What shows a window's frames: the headless screen or the desktop window. The window tells it,
// once per frame, that a frame is wanted; the host draws it with Window::renderFrame() when it
// suits it.
class WindowHost {
public:
    virtual void windowNeedsFrame(Window& window) = 0;

protected:
    ~WindowHost() = default;
};

// The phone's screen: the root of the view tree, the size of the screen at one scale. It holds
// the root view controller, whose view fills it, and takes the finger's input. Starts hidden;
// makeKeyAndVisible() shows it. Made with std::make_shared. Main thread only.
class Window : public View {
public:
    explicit Window(double scale = Screen::scale());
    ~Window() override;

    double scale() const { return scale_; }

    // The root view controller's view is loaded (its viewDidLoad runs) and placed to fill the
    // window; when the window is visible it appears (viewWillAppear now, viewDidAppear on the
    // next loop turn). A previous root's view leaves the window.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }

    // Shows the window and makes it the application's key window; the root view controller
    // appears.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Frames. The host is told at most once until the next renderFrame().
    void setHost(WindowHost* host);
    void setNeedsFrame();
    bool needsFrame() const { return frameWanted_; }
    // Shows the running animations as they stand now, lays out and draws the views that need
    // it and composes the whole screen over black.
    Image renderFrame();
    // The same, once drawing still under way elsewhere for what the views show (a map's tiles)
    // has finished: a screenshot, with nothing in it a placeholder.
    Image renderCompleteFrame();

    // The finger, in window coordinates: the desktop back end sends the mouse here, and tests
    // send made-up touches the same way.
    void touchBegan(Point point) { touches_.began(point); }
    void touchMoved(Point point) { touches_.moved(point); }
    void touchEnded(Point point) { touches_.ended(point); }
    void touchCancelled() { touches_.cancelled(); }
    // A whole pinch at a point, for the nearest enabled pinch recogniser under it.
    void pinch(Point point, double scale);
    // A turn of the mouse wheel at a point, for the nearest view under it that scrolls; false
    // when none does.
    bool scrollWheel(Point point, double lines);

    // The keyboard: what is typed goes to the first responder, a view of this window that is a
    // KeyResponder (a text field being edited); with none, or once it has left the window, it
    // goes nowhere. The desktop window sends the keyboard here, and tests type the same way.
    View* firstResponder() const;
    // Makes `view` the first responder (false when it is no KeyResponder or not in this window);
    // the one before is told that it resigned.
    bool makeFirstResponder(View& view);
    void resignFirstResponder();
    void insertText(std::string_view text);
    void keyPressed(const KeyPress& key);

    // True while a modal presentation or dismissal is under way; another one is refused then,
    // with a log line, as on the phone.
    bool isInTransition() const { return inTransition_; }

protected:
    Window* asWindow() override { return this; }

private:
    friend class ViewController;
    void setInTransition(bool inTransition) { inTransition_ = inTransition; }
    Image composeFrame();

    double scale_;
    std::shared_ptr<ViewController> root_;
    WindowHost* host_ = nullptr;
    bool frameWanted_ = false;
    bool inTransition_ = false;
    TouchSession touches_;
    std::weak_ptr<View> firstResponder_;
    // The frames' pixels: a frame's host shows it and lets it go, and the next frame is drawn
    // on the same memory.
    PixelBufferPool framePixels_;
};

}  // namespace platform

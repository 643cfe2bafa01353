/*
 * Puts the root controller's view in the window, composes frames and passes pinches and wheel
 * turns to the views under them. A change sets frameWanted_ and tells the host, which later asks
 * for a frame; rendering then steps the animations, lays out, draws and composes, in that order,
 * so that each stage sees the results of the one before.
 */
#include "platform/ui/window.h"

#include "platform/foundation/clock.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/ui/animator.h"
#include "platform/ui/appearance_transition.h"
#include "platform/ui/application.h"
#include "platform/ui/pinch_gesture_recognizer.h"
#include "platform/ui/view_controller.h"

namespace platform {

Window::Window(double scale) : View(Screen::bounds()), scale_(scale), touches_(*this) {
    setHidden(true);
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    auto previous = std::move(root_);
    root_ = std::move(controller);
    if (root_) {
        // Index 0 places the root's view behind the window's other subviews.
        auto view = root_->view();
        view->setFrame(bounds());
        insertSubview(view, 0);
    }
    // A hidden window runs no appearance transition for the change; makeKeyAndVisible() runs the
    // one for the new root later.
    if (isHidden()) {
        if (previous && previous->isViewLoaded()) previous->view()->removeFromSuperview();
        return;
    }
    // Handed to the transition instead of being run here. The captured pointer keeps the previous
    // controller alive until then.
    auto settle = [previous] {
        if (previous && previous->isViewLoaded()) previous->view()->removeFromSuperview();
    };
    runAppearanceTransition(previous, root_, false, settle, {});
}

void Window::makeKeyAndVisible() {
    Application::sharedApplication().setKeyWindow(
        std::static_pointer_cast<Window>(shared_from_this()));
    // The window becomes key on each call, but the root appears only when the window goes from
    // hidden to visible.
    if (!isHidden()) return;
    setHidden(false);
    if (root_) runAppearanceTransition(nullptr, root_, false, {}, {});
}

bool Window::isKeyWindow() const {
    return Application::sharedApplication().keyWindow().get() == this;
}

void Window::setHost(WindowHost* host) {
    host_ = host;
    // Passes on a frame asked for before there was a host; setNeedsFrame() returns early while the
    // flag is set and would not tell the new one.
    if (host_ && frameWanted_) host_->windowNeedsFrame(*this);
}

void Window::setNeedsFrame() {
    if (frameWanted_) return;
    frameWanted_ = true;
    if (host_) host_->windowNeedsFrame(*this);
}

Image Window::renderFrame() {
    Animator::shared().showFrame(clock().now());
    layoutIfNeeded();
    return composeFrame();
}

Image Window::renderCompleteFrame() {
    Animator::shared().showFrame(clock().now());
    layoutIfNeeded();
    // Comes after the layout, which can change what the views show, and before the frame is
    // composed.
    finishPendingDrawing();
    return composeFrame();
}

Image Window::composeFrame() {
    // What showing the animations and laying out changed belongs to this frame; a change made
    // while drawing asks for the next one.
    frameWanted_ = false;
    displayIfNeeded(scale_);
    ImageCanvas canvas(Screen::kSize, scale_, &framePixels_);
    // Filling the whole screen first means that places no view covers are black, whatever the
    // reused memory held.
    canvas.context().setFillColor(Color::blackColor());
    canvas.context().fillRect(Screen::bounds());
    renderInContext(canvas.context());
    return canvas.takeImage();
}

void Window::pinch(Point point, double scale) {
    for (View* view = hitTest(point); view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            auto* pinch = dynamic_cast<PinchGestureRecognizer*>(recognizer.get());
            // A disabled recogniser does not end the search, which goes on to the view's other
            // recognisers and then to its superviews.
            if (!pinch || !pinch->isEnabled()) continue;
            pinch->pinch(point, scale);
            return;
        }
    }
}

bool Window::scrollWheel(Point point, double lines) {
    for (View* view = hitTest(point); view; view = view->superview()) {
        if (view->scrollByWheel(lines)) return true;
    }
    return false;
}

}  // namespace platform

#include <utility>

#include "platform/foundation/log.h"
#include "platform/ui/appearance_transition.h"
#include "platform/ui/view.h"
#include "platform/ui/view_animation.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

// Modal presentation: a screen shown over another, which leaves the window while it is covered,
// as on the phone.

namespace platform {
namespace {

std::weak_ptr<Window> weakWindow(Window& window) {
    return std::static_pointer_cast<Window>(window.shared_from_this());
}

constexpr double kCrossDissolveDuration = 0.35;

// How an animated cross-dissolve is shown: the presented view fades in over the screen it
// covers, or out over the screen coming back, and the change ends when the fade has. The other
// styles are not drawn: their change ends on the next turn of the main loop.
TransitionShowing dissolving(ModalTransitionStyle style, bool animated,
                             const std::shared_ptr<View>& view, bool appearing) {
    if (!animated || style != ModalTransitionStyle::crossDissolve) return {};
    if (appearing) view->setAlpha(0.0);
    return [view, appearing](std::function<void()> rest) {
        ViewAnimation::animate(
            kCrossDissolveDuration, 0, 0, [&] { view->setAlpha(appearing ? 1.0 : 0.0); },
            [view, rest = std::move(rest)](bool) {
                rest();
                view->setAlpha(1.0);  // whole again should it be shown again
            });
    };
}

}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, std::function<void()> completion) {
    if (!controller) return;
    Window* window = view_ ? view_->window() : nullptr;
    const std::string refused =
        "Present: " + controller->describe() + " is not shown over " + describe() + ": ";
    if (presented_) {
        log(refused + "it already presents " + presented_->describe());
        return;
    }
    if (!window) {
        log(refused + "its view is not in a window");
        return;
    }
    if (window->isInTransition()) {
        log(refused + "another presentation or dismissal is under way");
        return;
    }
    presented_ = controller;
    controller->presenting_ = weak_from_this();
    auto arrivingView = controller->view();
    arrivingView->setFrame(window->bounds());
    window->addSubview(arrivingView);
    window->setInTransition(true);

    auto self = shared_from_this();
    auto settle = [self, windowRef = weakWindow(*window)] {
        if (auto w = windowRef.lock()) w->setInTransition(false);
        if (self->view_) self->view_->removeFromSuperview();
    };
    runAppearanceTransition(
        self, controller, animated, settle, std::move(completion),
        dissolving(controller->modalTransitionStyle(), animated, arrivingView, true));
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (auto presenter = presenting_.lock()) return presenter;
    auto parent = parent_.lock();
    return parent ? parent->presentingViewController() : nullptr;
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    if (!presented_) {
        if (auto presenter = presentingViewController()) {
            presenter->dismissViewController(animated, std::move(completion));
        }
        return;
    }
    auto top = presented_;
    while (top->presented_)
        top = top->presented_;
    Window* window = top->view_ ? top->view_->window() : nullptr;
    const std::string refused = "Dismiss: " + top->describe() + " stays over " + describe() + ": ";
    if (!window) {
        log(refused + "its view is not in a window");
        return;
    }
    if (window->isInTransition()) {
        log(refused + "another presentation or dismissal is under way");
        return;
    }
    // This screen's view comes back beneath the top one; the screens in between are out of the
    // window already, covered as they were.
    const auto& returningView = view();
    returningView->setFrame(window->bounds());
    window->insertSubviewBelow(returningView, top->view_.get());
    window->setInTransition(true);

    auto self = shared_from_this();
    auto settle = [self, top, windowRef = weakWindow(*window)] {
        if (auto w = windowRef.lock()) w->setInTransition(false);
        if (top->view_) top->view_->removeFromSuperview();
        for (auto link = std::exchange(self->presented_, nullptr); link;
             link = std::exchange(link->presented_, nullptr)) {
            link->presenting_.reset();
        }
    };
    runAppearanceTransition(top, self, animated, settle, std::move(completion),
                            dissolving(top->modalTransitionStyle(), animated, top->view_, false));
}

}  // namespace platform

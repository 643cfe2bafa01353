/*
 * Builds a screen from a navigation bar and one content controller, and passes the container's
 * appearance callbacks on to that content. The factory links the content to its parent, loadView
 * stacks the two views, and the will and did callbacks open and close the content's own transition
 * in pairs.
 */
#include "platform/ui/navigation_controller.h"

#include "platform/ui/screen.h"

namespace platform {

std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    std::shared_ptr<ViewController> root) {
    std::shared_ptr<NavigationController> controller(new NavigationController(root));
    // Linked here and not in the constructor, where no shared_ptr owns the container yet and so no
    // weak reference to it could be had.
    if (root) root->parent_ = controller;
    return controller;
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : root_(std::move(root)),
      navigationBar_(std::make_shared<NavigationBar>(
          Rect{0, 0, Screen::kSize.width, NavigationBar::kHeight})) {
    navigationBar_->setAutoresizingMask(kFlexibleWidth | kFlexibleBottomMargin);
    if (root_) navigationBar_->setTopItem(root_->navigationItem());
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView() {
    const Rect bounds = Screen::bounds();
    auto view = std::make_shared<View>(bounds);
    view->setBackgroundColor(Color::whiteColor());
    setView(view);
    if (root_) {
        const auto& content = root_->view();
        // On a screen 480 high the content would start at 44 and be 436 high.
        content->setFrame(
            {0, NavigationBar::kHeight, bounds.width(), bounds.height() - NavigationBar::kHeight});
        content->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        view->addSubview(content);
    }
    view->addSubview(navigationBar_);
}

void NavigationController::viewWillAppear(bool animated) {
    if (root_) root_->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool) {
    if (root_) root_->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated) {
    if (root_) root_->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool) {
    if (root_) root_->endAppearanceTransition();
}

}  // namespace platform

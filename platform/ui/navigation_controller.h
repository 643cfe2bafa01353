#pragma once

#include <memory>

#include "platform/ui/navigation_bar.h"
#include "platform/ui/view_controller.h"

namespace platform {

// A container that shows one screen (its root) beneath a navigation bar, the bar showing the
// root's navigation item. The root hears its view appear and disappear with the container's, and
// is presented and dismissed with it. Main thread only.
class NavigationController : public ViewController {
public:
    // The only way to make one, so that the root knows its container from the start.
    static std::shared_ptr<NavigationController> withRootViewController(
        std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::shared_ptr<ViewController>& topViewController() const { return root_; }
    // There from the start, so that the root's viewDidLoad can style it.
    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }

    // A view of the screen's size: the bar across its top, the root's view filling the rest.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    explicit NavigationController(std::shared_ptr<ViewController> root);

    const std::shared_ptr<ViewController> root_;
    const std::shared_ptr<NavigationBar> navigationBar_;
};

}  // namespace platform

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"

namespace platform {

class NavigationController;
class NavigationItem;
class View;

// The phone's values.
enum class ModalTransitionStyle { coverVertical = 0, flipHorizontal = 1, crossDissolve = 2 };
enum class InterfaceOrientation {
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeRight = 3,
    landscapeLeft = 4,
};

// One screen of the program: it owns a view tree, made from a named layout the first time the
// view is asked for, and hears when its view appears and disappears, as the phone's view
// controllers do.
//
// Appearance: viewWillAppear / viewWillDisappear run when a change of screen starts, and
// viewDidAppear / viewDidDisappear when it has settled; the leaving screen hears each step
// before the arriving one. An animated presentation or dismissal in the cross-dissolve style is
// drawn: the presented screen fades in over the one it covers (or out over the one coming back)
// in 0.35 s, taking no touches meanwhile, and the change settles when the fade ends. Every other
// change is not drawn and settles on the next loop turn.
//
// Memory warnings: the controller's view is released, and viewDidUnload called, when the view is
// not in a window (a screen covered by a modal one is not); the next access loads it again and
// viewDidLoad runs again.
//
// Made with std::make_shared. Main thread only.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    explicit ViewController(std::string layoutName = {});
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::string& layoutName() const { return layoutName_; }

    // Loads the view on first access: loadView(), then viewDidLoad().
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    // Builds the view from the layout named at creation; without one (or with an unknown name,
    // which is logged) the view is a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewDidUnload() {}
    // Releases the view when it is not in a window, then calls viewDidUnload().
    virtual void didReceiveMemoryWarning();
    // Portrait only, as the program's screens are.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;

    // The two halves of an appearance change, for whoever moves screens in and out (the
    // window, modal presentation, containers). Repeating a half already under way does nothing.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Modal presentation: `controller`'s view comes in over this one's, which leaves the window
    // when the change has settled; `completion` runs after viewDidAppear. Refused, with a log
    // line, when this view is not in a window, when this controller already presents one, or
    // during another change.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the controller this one presents, with any it presents in turn; called on the
    // presented controller itself, it asks its presenter. This view comes back (loaded again
    // when it was unloaded meanwhile).
    void dismissViewController(bool animated, std::function<void()> completion = {});
    const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const;

    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }

    // The screen's title, which its navigation item takes over.
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // What a navigation bar shows while this screen is on top; made on first use.
    const std::shared_ptr<NavigationItem>& navigationItem();

    // The container this screen is shown in (a navigation controller), if any. A screen in a
    // container is presented and dismissed with it: presentingViewController() is then the
    // container's presenter, and dismissViewController() on the screen dismisses the container.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    // The navigation controller the screen is shown in, if any.
    std::shared_ptr<NavigationController> navigationController() const;

private:
    friend class NavigationController;

    enum class Appearance { disappeared, appearing, appeared, disappearing };

    std::string describe() const;

    const std::string layoutName_;
    std::shared_ptr<View> view_;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<ViewController> parent_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::coverVertical;
    NotificationCenter::Token memoryWarnings_;
};

}  // namespace platform

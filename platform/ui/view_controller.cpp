/*
 * Makes a screen's view on demand, drops it on a memory warning and makes it again at the next
 * access, while a four-state machine turns the two halves of a screen change into the appearance
 * callbacks. view() drives loading and copes with a loadView() that leaves no view.
 * beginAppearanceTransition() has to come before endAppearanceTransition(), which takes the
 * direction and the animated flag from what the first stored.
 */
#include "platform/ui/view_controller.h"

#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/layout_registry.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

namespace platform {

ViewController::ViewController(std::string layoutName) : layoutName_(std::move(layoutName)) {
    // The handler runs on the posting thread; the memory warning is posted on the main thread.
    memoryWarnings_ = NotificationCenter::defaultCenter().addObserver(
        kApplicationDidReceiveMemoryWarningNotification, nullptr,
        NotificationCenter::Delivery::postingThread,
        [this](const Notification&) { didReceiveMemoryWarning(); }, this);
}

ViewController::~ViewController() {
    // The handler captures a plain this, so the registration must not outlive the controller.
    NotificationCenter::defaultCenter().removeObserver(memoryWarnings_);
}

const std::shared_ptr<View>& ViewController::view() {
    if (!view_) {
        loadView();
        // With view_ set by now in every case, viewDidLoad() can call view() without starting
        // another load.
        if (!view_) view_ = std::make_shared<View>(Screen::bounds());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::loadView() {
    if (layoutName_.empty()) return;
    const auto& layouts = LayoutRegistry::shared();
    if (!layouts.contains(layoutName_)) {
        log("Layouts: no layout named \"" + layoutName_ + "\"; the screen is empty");
        return;
    }
    view_ = layouts.build(layoutName_, *this);
    if (!view_) {
        log("Layouts: the layout \"" + layoutName_ + "\" made no view; the screen is empty");
    }
}

void ViewController::didReceiveMemoryWarning() {
    if (!view_ || view_->window()) return;
    // Released first, so isViewLoaded() is already false in viewDidUnload(); calling view() from
    // there would load a new one.
    view_.reset();
    viewDidUnload();
}

bool ViewController::shouldAutorotateToInterfaceOrientation(
    InterfaceOrientation orientation) const {
    return orientation == InterfaceOrientation::portrait;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // Stored even when the call proves to be a repeat, so the end half passes on the latest flag.
    appearanceAnimated_ = animated;
    if (isAppearing) {
        if (appearance_ == Appearance::appearing || appearance_ == Appearance::appeared) return;
        appearance_ = Appearance::appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappearing || appearance_ == Appearance::disappeared) {
            return;
        }
        // Also reached from appearing: a screen turned back midway gets viewWillDisappear() with
        // no viewDidAppear() before it.
        appearance_ = Appearance::disappearing;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
    }
}

void ViewController::setTitle(std::string title) {
    // Set before navigationItem() runs, which copies title_ into an item it has to create.
    title_ = std::move(title);
    navigationItem()->setTitle(title_);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Null when there is no parent, when it is gone, or when it is another kind of controller.
    return std::dynamic_pointer_cast<NavigationController>(parent_.lock());
}

std::string ViewController::describe() const {
    return layoutName_.empty() ? std::string("a screen") : "the screen \"" + layoutName_ + "\"";
}

}  // namespace platform

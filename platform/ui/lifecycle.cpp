/*
 * Turns launch requests and desktop window events into the application states of the phone,
 * telling the delegate of the steps in order. Activation after a launch waits for a later turn of
 * the main run loop, while the other changes happen within the call.
 */
#include "platform/ui/lifecycle.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"

namespace platform {

// self_ exists for the weak pointers made from it: they expire with this object, so a posted task
// can tell that it is gone.
ApplicationLifecycle::ApplicationLifecycle(std::unique_ptr<ApplicationDelegate> delegate)
    : delegate_(std::move(delegate)), self_(std::make_shared<ApplicationLifecycle*>(this)) {}

void ApplicationLifecycle::launch(const std::optional<std::string>& launchURL) {
    if (state_ != ApplicationState::notRunning) return;
    // Set before the delegate is called, so that a nested launch returns at once and openURL is
    // already accepted.
    state_ = ApplicationState::inactive;
    const bool launched = delegate_->didFinishLaunching();
    if (launched && launchURL) delegate_->openURL(*launchURL);
    // The launch's own turn ends first, as on the phone. By then the window may have been
    // minimised or closed, and the activation no longer applies.
    RunLoop::main().post([weak = std::weak_ptr(self_)] {
        const auto self = weak.lock();
        // A window minimised in the meantime is in the background and waits for enterForeground;
        // one restored again is already active and is not activated twice.
        if (self && (*self)->state_ == ApplicationState::inactive) (*self)->becomeActive();
    });
}

bool ApplicationLifecycle::openURL(const std::string& url) {
    if (state_ == ApplicationState::notRunning || state_ == ApplicationState::terminated) {
        return false;
    }
    return delegate_->openURL(url);
}

void ApplicationLifecycle::becomeActive() {
    state_ = ApplicationState::active;
    delegate_->didBecomeActive();
    NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification,
                                             &Application::sharedApplication());
}

// An active application passes through inactive on the way. Before the launch, or once terminated,
// the call does nothing.
void ApplicationLifecycle::enterBackground() {
    if (state_ == ApplicationState::active) {
        delegate_->willResignActive();
        state_ = ApplicationState::inactive;
    }
    if (state_ != ApplicationState::inactive) return;
    state_ = ApplicationState::background;
    delegate_->didEnterBackground();
}

void ApplicationLifecycle::enterForeground() {
    if (state_ != ApplicationState::background) return;
    delegate_->willEnterForeground();
    state_ = ApplicationState::inactive;
    becomeActive();
}

void ApplicationLifecycle::terminate() {
    if (state_ == ApplicationState::terminated) return;
    if (state_ == ApplicationState::notRunning) {
        // Never launched, so there is nothing to tell the delegate.
        state_ = ApplicationState::terminated;
        return;
    }
    // The delegate hears of resigning and of the background before the end. If the window was
    // already minimised this step does nothing, and willTerminate alone follows.
    enterBackground();
    state_ = ApplicationState::terminated;
    delegate_->willTerminate();
}

void ApplicationLifecycle::handle(DesktopWindowEvent event) {
    switch (event) {
        case DesktopWindowEvent::minimized:
            enterBackground();
            break;
        case DesktopWindowEvent::restored:
            enterForeground();
            break;
        case DesktopWindowEvent::closeRequested:
            terminate();
            break;
    }
}

}  // namespace platform

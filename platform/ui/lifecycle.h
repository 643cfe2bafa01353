#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/application_delegate.h"
#include "platform/ui/sdl_screen.h"

namespace platform {

// Where the program stands in its lifecycle, as the phone has it, with the time before the
// launch and after the termination.
enum class ApplicationState { notRunning, inactive, active, background, terminated };

// Drives the application delegate through the phone's lifecycle, calling it only in orders the
// phone would: an event that does not apply in the current state does nothing, and a
// termination first takes the steps not yet taken (resign, background). The program becomes
// active on the main-loop turn after its launch; each activation calls didBecomeActive and then
// posts kApplicationDidBecomeActiveNotification, so the delegate hears of it before observers
// do. Owns the delegate. Main thread only.
class ApplicationLifecycle {
public:
    explicit ApplicationLifecycle(std::unique_ptr<ApplicationDelegate> delegate);
    ApplicationLifecycle(const ApplicationLifecycle&) = delete;
    ApplicationLifecycle& operator=(const ApplicationLifecycle&) = delete;

    ApplicationState state() const { return state_; }
    bool isTerminated() const { return state_ == ApplicationState::terminated; }

    // didFinishLaunching; then, when it answered true, the launch URL (if any) goes to openURL,
    // as the system hands over the URL a program was started with. Only the first call counts.
    void launch(const std::optional<std::string>& launchURL = std::nullopt);
    // A URL for the running program: the delegate's answer, or false before the launch and
    // after the termination.
    bool openURL(const std::string& url);

    // The window was minimised: willResignActive (when active), then didEnterBackground.
    void enterBackground();
    // The window was restored from the background: willEnterForeground, then the activation.
    void enterForeground();
    // The window was closed or the process told to stop: the resignation and the background
    // entry when still due, then willTerminate. Nothing is called after it.
    void terminate();

    // The desktop window's events, mapped onto the phone's.
    void handle(DesktopWindowEvent event);

private:
    void becomeActive();

    std::unique_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::notRunning;
    // Lets the activation queued by launch() tell whether this lifecycle still exists.
    std::shared_ptr<ApplicationLifecycle*> self_;
};

}  // namespace platform

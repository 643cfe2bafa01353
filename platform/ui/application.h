#pragma once

#include <memory>

namespace platform {

class Window;

// Posted by the application when the program becomes active (the lifecycle's driver posts it).
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
// Posted when memory runs low; every view controller passes it to didReceiveMemoryWarning().
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// The application object: the key window and the switches the program sets on the system.
// Main thread only.
class Application {
public:
    static Application& sharedApplication();

    // The window last made key and visible, while it lives.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }

    // When disabled, the screen stays lit however long the user leaves it alone (the desktop
    // window keeps the screen saver off).
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    // Posts the memory-warning notification, as the system does when memory runs low.
    void simulateMemoryWarning();

private:
    friend class Window;
    void setKeyWindow(std::weak_ptr<Window> window) { keyWindow_ = std::move(window); }

    std::weak_ptr<Window> keyWindow_;
    bool idleTimerDisabled_ = false;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/dbus/dbus_connection.h"
#include "platform/foundation/error.h"

namespace platform {

// What a desktop notification shows and how the desktop knows its program.
struct DesktopNotification {
    std::string applicationName;  // shown as the sender, e.g. "Kestrix"
    std::string desktopId;        // the program's .desktop file, without ".desktop"
    std::string summary;          // the title
    std::string body;
    std::string actionTitle;  // the button that opens the program; "" for none
    std::string soundFile;    // an absolute path, or "" for the desktop's own sound
};

// The desktop's notification service (org.freedesktop.Notifications) on the session bus. Its
// calls wait for the service, so they run off the main thread (the reminder's delivery command
// makes them).
class DesktopNotifications {
public:
    enum class Answer { opened, dismissed };

    explicit DesktopNotifications(std::shared_ptr<DbusConnection> sessionBus);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows the notification; its id, or why not.
    std::variant<std::uint32_t, Error> show(const DesktopNotification& notification);

    // Waits until the user opens the program from the notification (clicking it or its
    // button) or the notification goes away.
    Answer waitForAnswer(std::uint32_t id);

private:
    struct Answers;
    const std::shared_ptr<DbusConnection> bus_;
    const std::shared_ptr<Answers> answers_;
    unsigned actionSubscription_ = 0;
    unsigned closeSubscription_ = 0;
};

}  // namespace platform

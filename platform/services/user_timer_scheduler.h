#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dbus/dbus_connection.h"
#include "platform/foundation/dispatch.h"
#include "platform/services/local_notification.h"

namespace platform {

// How the desktop delivers a scheduled notification: the delivery command, started by the timer,
// shows it through the notification service and, when the user opens it, starts the program.
struct UserTimerConfiguration {
    std::string unitPrefix;                    // names the timers, e.g. "kestrix-reminder"
    std::vector<std::string> deliveryCommand;  // its path first; the notification's options follow
    std::vector<std::string> openCommand;      // what starts the program
    std::string resourcesFolder;               // where the notification's sound file lies
};

// Schedules local notifications as transient timers of the user's service manager (systemd, on
// the session bus), so that they fire while the program is not running. A notification that
// repeats monthly gets a timer on its day and time of every month; the delivery command skips
// the firings before the first date. Where the session has no service manager, the due date is
// kept and logged instead (UnscheduledNotifications). The bus calls run in order on a serial
// queue of the scheduler's own. Made with std::make_shared.
class UserTimerScheduler final : public LocalNotificationScheduler,
                                 public std::enable_shared_from_this<UserTimerScheduler> {
public:
    // On the user's session bus, or with only the fallback when there is none (logged).
    static std::shared_ptr<UserTimerScheduler> onSessionBus(UserTimerConfiguration configuration);

    UserTimerScheduler(std::shared_ptr<DbusConnection> sessionBus,
                       UserTimerConfiguration configuration);

    void scheduleLocalNotification(const LocalNotification& notification) override;
    void cancelAllLocalNotifications() override;

    // The timer's calendar event in local time: the date and time of `fireDate`, or its day of
    // the month and time for a monthly repeat ("*-*-11 12:00:00").
    static std::string calendarEvent(const LocalNotification& notification);
    // The delivery command's arguments for the notification.
    std::vector<std::string> deliveryArguments(const LocalNotification& notification) const;

private:
    void startTimer(const LocalNotification& notification, unsigned serial);
    void stopTimers();

    const std::shared_ptr<DbusConnection> bus_;
    const UserTimerConfiguration configuration_;
    const std::shared_ptr<DispatchQueue> queue_;
    unsigned scheduled_ = 0;  // main thread; tells this run's timers apart
};

}  // namespace platform

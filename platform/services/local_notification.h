#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A notification that the desktop shows at a set time, even while the program is not running.
struct LocalNotification {
    enum class Repeat { never, everyMonth };

    double fireDate = 0;      // seconds since 1970
    std::string timeZone;     // whose clock the date and its repeats follow: the device's
    std::string alertBody;    // the text shown
    std::string alertAction;  // the title of the button that opens the program
    std::string soundName;    // a sound file among the program's resources
    Repeat repeatInterval = Repeat::never;  // after the first firing, on the same day and time

    bool operator==(const LocalNotification&) const = default;
};

// The device's time zone: TZ when set, else the zone /etc/localtime names, else "UTC".
std::string deviceTimeZone();

// Schedules the program's local notifications. Main thread only.
class LocalNotificationScheduler {
public:
    virtual ~LocalNotificationScheduler() = default;
    virtual void scheduleLocalNotification(const LocalNotification& notification) = 0;
    // Cancels every notification the program has scheduled.
    virtual void cancelAllLocalNotifications() = 0;
};

// The process's scheduler. Until one is set, nothing can schedule: each notification's due date
// is kept in the user defaults and a line is logged (UnscheduledNotifications).
LocalNotificationScheduler& localNotificationScheduler();
void setLocalNotificationScheduler(std::shared_ptr<LocalNotificationScheduler> scheduler);

// The record of notifications that nothing could schedule: the due dates under the user
// defaults' key, as UTC times ("2024-03-11T12:00:00Z"), with one log line each.
class UnscheduledNotifications final : public LocalNotificationScheduler {
public:
    static constexpr const char* kDueDatesKey = "ksUnscheduledNotificationDates";

    void scheduleLocalNotification(const LocalNotification& notification) override;
    void cancelAllLocalNotifications() override;

    static std::vector<std::string> dueDates();
};

// The local notifications scheduled and not cancelled, in order, for tests.
class RecordingNotificationScheduler final : public LocalNotificationScheduler {
public:
    void scheduleLocalNotification(const LocalNotification& notification) override {
        scheduled_.push_back(notification);
    }
    void cancelAllLocalNotifications() override { scheduled_.clear(); }
    const std::vector<LocalNotification>& scheduled() const { return scheduled_; }

private:
    std::vector<LocalNotification> scheduled_;
};

}  // namespace platform

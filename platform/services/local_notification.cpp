/*
 * Names the device's time zone, holds the process's one notification scheduler, and implements the
 * fallback scheduler, which only keeps a record. The scheduler lives in a function-local static
 * that a setter can replace. The fallback turns each due date into UTC text, logs it and appends
 * it to an array in the user defaults; cancelling drops the whole array.
 */
#include "platform/services/local_notification.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

namespace platform {
namespace {

// Never null, since the setter puts the fallback in place of a null pointer; the accessor can
// therefore dereference it unchecked.
std::shared_ptr<LocalNotificationScheduler>& processScheduler() {
    static std::shared_ptr<LocalNotificationScheduler> scheduler =
        std::make_shared<UnscheduledNotifications>();
    return scheduler;
}

// The fraction of a second is dropped: 1710158400.9 gives "2024-03-11T12:00:00Z".
std::string utcText(double seconds) {
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

std::string deviceTimeZone() {
    // A leading colon is no part of the name: ":Europe/Paris" gives "Europe/Paris".
    if (const char* zone = std::getenv("TZ"); zone && *zone) return *zone == ':' ? zone + 1 : zone;
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    const std::string marker = "zoneinfo/";
    // A link to "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris"; a plain file cannot be
    // read as a link and ends in "UTC".
    if (const size_t at = target.find(marker); !error && at != std::string::npos) {
        return target.substr(at + marker.size());
    }
    return "UTC";
}

LocalNotificationScheduler& localNotificationScheduler() {
    return *processScheduler();
}

void setLocalNotificationScheduler(std::shared_ptr<LocalNotificationScheduler> scheduler) {
    processScheduler() =
        scheduler ? std::move(scheduler) : std::make_shared<UnscheduledNotifications>();
}

void UnscheduledNotifications::scheduleLocalNotification(const LocalNotification& notification) {
    const std::string due = utcText(notification.fireDate);
    log("Local notification: nothing can schedule it here; its due date " + due +
        " is kept in the user defaults");
    UserDefaults& defaults = UserDefaults::standard();
    std::vector<std::string> dates = dueDates();
    dates.push_back(due);
    defaults.setStringArray(kDueDatesKey, std::move(dates));
    defaults.synchronize();
}

void UnscheduledNotifications::cancelAllLocalNotifications() {
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.hasKey(kDueDatesKey)) return;
    defaults.remove(kDueDatesKey);
    defaults.synchronize();
}

std::vector<std::string> UnscheduledNotifications::dueDates() {
    return UserDefaults::standard()
        .stringArrayForKey(kDueDatesKey)
        .value_or(std::vector<std::string>{});
}

}  // namespace platform

/*
 * Builds the reminder as a plain value and schedules nothing itself; a `now` of 1,000,000 gives a
 * fire date of 6,184,000.
 */
#include "app/reminder.h"

#include "platform/foundation/localized.h"

platform::LocalNotification reminderNotification(double now) {
    return {
        .fireDate = now + kReminderDelay,
        .timeZone = platform::deviceTimeZone(),
        .alertBody = platform::localized("Kestrix has great new coverage, why not check it out?"),
        .alertAction = platform::localized("Show"),
        .soundName = "cabinbong.aiff",
        .repeatInterval = platform::LocalNotification::Repeat::everyMonth,
    };
}

#pragma once

#include "platform/services/local_notification.h"

// The reminder that invites the user back: due 60 days after `now` and every month after that.
platform::LocalNotification reminderNotification(double now);

inline constexpr double kReminderDelay = 5'184'000;  // 60 days, in seconds

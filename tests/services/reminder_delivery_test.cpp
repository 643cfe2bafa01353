// Scheduling local notifications as user timers, and their delivery by the reminder command,
// against a fake service manager and a fake notification service on a private bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/foundation/clock.h"
#include "platform/foundation/json_parse.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/user_timer_scheduler.h"
#include "tests/support/loop_driver.h"
#include "tests/support/private_bus.h"

namespace {

using platform::LocalNotification;
using platform::UnscheduledNotifications;
using platform::UserTimerScheduler;

constexpr const char* kPrefix = "kestrix-reminder";

// Repeats monthly by default; a test that wants a single firing changes `repeatInterval` on the
// result.
LocalNotification reminderAt(double fireDate) {
    return {fireDate,
            "UTC",
            "Kestrix has great new coverage, why not check it out?",
            "Show",
            "cabinbong.aiff",
            LocalNotification::Repeat::everyMonth};
}

// The command that would open the program is replaced by `touch`, so the appearance of
// `openedFile` shows that it was started. The last value is the folder in which the sound file is
// looked up.
platform::UserTimerConfiguration configuration(const std::string& openedFile) {
    return {kPrefix, {KX_REMINDER_COMMAND}, {"/usr/bin/touch", openedFile}, "/opt/kestrix"};
}

// Waits, in real time, for something another process does.
bool eventually(const std::function<bool()>& done, double seconds = 10.0) {
    // The steady clock keeps the time limit right if the machine's clock is set meanwhile. The
    // condition is tested before the deadline, so it is tried at least once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> strings(const platform::Json& array) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < array.size(); ++i)
        texts.push_back(array[i].stringValue());
    return texts;
}

TEST(UserTimerCalendar, TheFirstDateOrTheSameDayAndTimeOfEachMonth) {
    // Copied into a string, because the pointer from `getenv` may no longer hold the old value
    // after `setenv`.
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed variable for its local time conversions.
    tzset();
    const double january10 = 1'704'888'000;  // 2024-01-10 12:00:00 UTC
    // 5,184,000 seconds are 60 days. From 10 January that is 21 days to the end of the month, 29
    // in February of a leap year and 10 more, so 10 March.
    LocalNotification once = reminderAt(january10 + 5'184'000);
    once.repeatInterval = LocalNotification::Repeat::never;
    EXPECT_EQ(UserTimerScheduler::calendarEvent(once), "2024-03-10 12:00:00");
    // A monthly repeat keeps the day and the time and leaves year and month open, so the
    // expression alone also matches months before the first date.
    EXPECT_EQ(UserTimerScheduler::calendarEvent(reminderAt(january10 + 5'184'000)),
              "*-*-10 12:00:00");
    // The time zone belongs to the whole process and must be put back for the tests that follow.
    // The checks above are EXPECTs, so a failing one still gets here.
    if (zone.empty()) {
        unsetenv("TZ");
    } else {
        setenv("TZ", zone.c_str(), 1);
    }
    tzset();
}

class ReminderDeliveryTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can count on a
        // working bus.
        if (!bus.available()) GTEST_SKIP() << bus.whyNot();
        // The standard defaults are shared beyond one test, and dates left there would show up in
        // a later check.
        platform::UserDefaults::standard().remove(UnscheduledNotifications::kDueDatesKey);
    }

    // Asks the fake service manager for its units as JSON text. `std::get` throws if the call gave
    // an error instead of a reply.
    platform::Json units() {
        auto reply = test->call({"org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                 "org.freedesktop.DBus.Mock", "Units", nullptr, "(s)"});
        const gchar* text = nullptr;
        // `&s` lends a pointer into the reply, so the text is parsed while `reply` is still alive.
        g_variant_get(std::get<platform::Variant>(reply).get(), "(&s)", &text);
        return platform::parseJson(text).value;
    }
    // The arguments of each Notify call the fake notification service received.
    std::vector<platform::Variant> notifyCalls() {
        // Each entry in the reply is a pair of a time and the argument array, hence child 1 below.
        auto reply = test->call({"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                 "org.freedesktop.DBus.Mock", "GetMethodCalls",
                                 g_variant_new("(s)", "Notify"), "(a(tav))"});
        std::vector<platform::Variant> calls;
        GVariant* list = g_variant_get_child_value(std::get<platform::Variant>(reply).get(), 0);
        for (gsize i = 0; i < g_variant_n_children(list); ++i) {
            GVariant* call = g_variant_get_child_value(list, i);
            calls.emplace_back(g_variant_get_child_value(call, 1));
            g_variant_unref(call);
        }
        g_variant_unref(list);
        return calls;
    }
    // The arguments arrive as an array of variants, so each is unboxed once before its text can be
    // read. The text is copied before the references holding it are given up.
    static std::string textArgument(GVariant* arguments, gsize index) {
        GVariant* boxed = g_variant_get_child_value(arguments, index);
        GVariant* value = g_variant_get_variant(boxed);
        std::string text = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        g_variant_unref(boxed);
        return text;
    }

    kxtest::PrivateBus bus;
    kxtest::LoopDriver driver;
    kxtest::TempFolder folder;
    // Declared after `bus`, so this connection is released before the bus is torn down.
    std::shared_ptr<platform::DbusConnection> test;
};

TEST_F(ReminderDeliveryTest, OneTimerAfterRescheduleAndItsCommandShowsTheNotification) {
    // The fakes must own their names before the scheduler makes its first call, which would
    // otherwise find no service.
    ASSERT_TRUE(
        bus.startFake(kxtest::fakesFolder() + "/user_manager.py", "org.freedesktop.systemd1"));
    ASSERT_TRUE(bus.startFake("notification_daemon", "org.freedesktop.Notifications"));
    test = bus.connect();
    const std::string opened = (folder / "opened").string();
    const auto scheduler =
        std::make_shared<UserTimerScheduler>(bus.connect(), configuration(opened));
    // The delivery command reads the machine's clock.
    const double now = platform::RealClock().now();
    const LocalNotification first = reminderAt(now + 5'184'000);
    // One hour later than the first, so the two calendar expressions differ and the surviving
    // timer can be identified.
    const LocalNotification second = reminderAt(now + 3600 + 5'184'000);

    scheduler->scheduleLocalNotification(first);
    driver.runUntilIdle();
    // One reminder makes two units, a timer and the service it starts.
    ASSERT_EQ(units().size(), 2u);
    // The loop does not run between the cancel and the new schedule, so their order must hold even
    // when both are still pending.
    scheduler->cancelAllLocalNotifications();
    scheduler->scheduleLocalNotification(second);
    driver.runUntilIdle();

    // One timer and its service, for the second notification.
    const platform::Json live = units();
    ASSERT_EQ(live.size(), 2u);
    std::string timerName, serviceName;
    for (const auto& [name, properties] : live.members()) {
        (name.ends_with(".timer") ? timerName : serviceName) = std::string(name);
    }
    ASSERT_TRUE(timerName.starts_with(std::string(kPrefix) + "-")) << timerName;
    // ".timer" has six characters. A systemd timer that names no unit starts the service with the
    // same base name, so the two must match.
    EXPECT_EQ(serviceName, timerName.substr(0, timerName.size() - 6) + ".service");
    const platform::Json timer = live[timerName];
    // Each calendar entry is a pair of the setting's name and its expression.
    EXPECT_EQ(strings(timer["TimersCalendar"][0]),
              (std::vector<std::string>{"OnCalendar", UserTimerScheduler::calendarEvent(second)}));
    EXPECT_EQ(timer["RemainAfterElapse"].intValue(), 0);
    // An ExecStart entry holds the program's path first and then the full argument list, which
    // itself begins with the program. That is why the options start at index 1.
    const platform::Json exec = live[serviceName]["ExecStart"][0];
    const std::vector<std::string> arguments = strings(exec[1]);
    EXPECT_EQ(exec[0].stringValue(), KX_REMINDER_COMMAND);
    EXPECT_EQ(arguments, scheduler->deliveryArguments(second));
    // With this mode systemd kills only the main process when the service stops, so a program
    // started from the notification is not killed along with it.
    EXPECT_EQ(live[serviceName]["KillMode"].stringValue(), "process");

    // A monthly firing before the first date shows nothing.
    EXPECT_EQ(bus.run(arguments), 0);
    EXPECT_TRUE(notifyCalls().empty());

    // The first date's firing shows it; "Show" starts the program.
    std::vector<std::string> due = arguments;
    // With 0 as the earliest time, the present moment counts as due. The check below confirms that
    // index 2 really is this option's value.
    due[2] = "0";
    ASSERT_EQ(due[1], "--not-before");
    // Started without waiting for its end, since the command still has the click on "Show" to
    // handle.
    bus.start(due);
    ASSERT_TRUE(eventually([&] { return notifyCalls().size() == 1; }));
    const auto calls = notifyCalls();
    GVariant* call = calls[0].get();
    // Notify takes the program's name at index 0, the summary at 3, the body at 4, the actions at
    // 5 and the hints at 6.
    EXPECT_EQ(textArgument(call, 0), "Kestrix");
    EXPECT_EQ(textArgument(call, 3), "Kestrix");
    EXPECT_EQ(textArgument(call, 4), "Kestrix has great new coverage, why not check it out?");
    GVariant* boxedActions = g_variant_get_child_value(call, 5);
    GVariant* actions = g_variant_get_variant(boxedActions);
    gsize count = 0;
    const gchar** keys = g_variant_get_strv(actions, &count);
    // Actions come as pairs of key and label. "default" is the key for a click on the notification
    // itself, and "show" is the button's.
    EXPECT_EQ(std::vector<std::string>(keys, keys + count),
              (std::vector<std::string>{"default", "Show", "show", "Show"}));
    // Only the array is freed; its strings belong to `actions`, which is released next.
    g_free(keys);
    g_variant_unref(actions);
    g_variant_unref(boxedActions);
    GVariant* boxedHints = g_variant_get_child_value(call, 6);
    GVariant* hints = g_variant_get_variant(boxedHints);
    const gchar* entry = nullptr;
    const gchar* sound = nullptr;
    // `&s` lends pointers into `hints`, so both texts are compared before the references are
    // dropped.
    EXPECT_TRUE(g_variant_lookup(hints, "desktop-entry", "&s", &entry));
    EXPECT_TRUE(g_variant_lookup(hints, "sound-file", "&s", &sound));
    EXPECT_STREQ(entry, "kestrix");
    EXPECT_STREQ(sound, "/opt/kestrix/cabinbong.aiff");
    g_variant_unref(hints);
    g_variant_unref(boxedHints);

    // Nothing may start the program before the user chooses the action.
    EXPECT_FALSE(std::filesystem::exists(opened));
    GVariantBuilder signalArguments;
    g_variant_builder_init(&signalArguments, G_VARIANT_TYPE("av"));
    // The signal carries the notification's number and the key of the chosen action, matching the
    // signature "us".
    g_variant_builder_add(&signalArguments, "v", g_variant_new_uint32(1));
    g_variant_builder_add(&signalArguments, "v", g_variant_new_string("show"));
    ASSERT_FALSE(std::holds_alternative<platform::Error>(
        test->call({"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                    "org.freedesktop.DBus.Mock", "EmitSignal",
                    g_variant_new("(sssav)", "org.freedesktop.Notifications", "ActionInvoked", "us",
                                  &signalArguments)})));
    // The file is made by another process, so its appearance has to be waited for in real time.
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(opened); }));
}

TEST_F(ReminderDeliveryTest, WhereNothingCanScheduleTheDueDateIsKeptAndLogged) {
    struct Case {
        const char* what;
        bool bus;
    };
    // Without a connection there is nobody to ask. With one, the call fails because this test
    // starts no fake service manager. Both must end in the same fallback.
    for (const Case c : {Case{"no session bus", false}, Case{"no service manager", true}}) {
        SCOPED_TRACE(c.what);
        const auto scheduler = std::make_shared<UserTimerScheduler>(
            c.bus ? bus.connect() : nullptr, configuration((folder / "opened").string()));
        // A new capture for each case, so that a line logged by the first cannot satisfy the
        // second.
        platform::LogCapture log;
        scheduler->cancelAllLocalNotifications();
        scheduler->scheduleLocalNotification(reminderAt(1'704'888'000));
        driver.runUntilIdle();
        EXPECT_EQ(UnscheduledNotifications::dueDates(),
                  std::vector<std::string>{"2024-01-10T12:00:00Z"});
        EXPECT_TRUE(log.contains("nothing can schedule it here"));
        // Cancelling must also clear the dates kept by the fallback, not only timers.
        scheduler->cancelAllLocalNotifications();
        driver.runUntilIdle();
        EXPECT_TRUE(UnscheduledNotifications::dueDates().empty());
    }
}

}  // namespace

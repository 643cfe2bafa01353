/*
 * Turns local notifications into transient systemd timers and stops them again. Both public calls
 * only queue work; startTimer() and stopTimers() then talk to the service manager one after the
 * other on a serial queue, so a cancel also covers the notifications scheduled before it. Without
 * a bus, or when a timer is refused, the notification goes to UnscheduledNotifications instead.
 * The unit name prefix links the two sides: starting builds names from it, and stopping finds
 * units by it.
 */
#include "platform/services/user_timer_scheduler.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

#include "platform/foundation/log.h"

namespace platform {
namespace {

constexpr const char* kService = "org.freedesktop.systemd1";
constexpr const char* kPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";

// The local date and time ("2024-03-11 12:00:00"), or only the day and time of every month.
std::string localTime(double seconds, bool monthly) {
    // Rounded to the nearest second, as the "--not-before" argument and the unit name are, so that
    // all three agree: 99.6 counts as 100 in each.
    const auto whole = static_cast<std::time_t>(std::llround(seconds));
    std::tm local{};
    localtime_r(&whole, &local);
    char text[64];
    if (monthly) {
        std::strftime(text, sizeof text, "*-*-%d %H:%M:%S", &local);
    } else {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

// Returns a floating reference, which the g_variant_new() or builder call that receives it takes
// over; nobody has to unref it.
GVariant* stringArray(const std::vector<std::string>& texts) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto& text : texts)
        g_variant_builder_add(&builder, "s", text.c_str());
    return g_variant_builder_end(&builder);
}

}  // namespace

std::shared_ptr<UserTimerScheduler> UserTimerScheduler::onSessionBus(
    UserTimerConfiguration configuration) {
    return std::make_shared<UserTimerScheduler>(
        DbusConnection::orLogged(DbusConnection::session(),
                                 "Local notification: no session bus, so no timers"),
        std::move(configuration));
}

// The bus may be null, which the queued work checks before using it.
UserTimerScheduler::UserTimerScheduler(std::shared_ptr<DbusConnection> sessionBus,
                                       UserTimerConfiguration configuration)
    : bus_(std::move(sessionBus)),
      configuration_(std::move(configuration)),
      queue_(DispatchQueue::serial("platform.services.usertimers")) {}

std::string UserTimerScheduler::calendarEvent(const LocalNotification& notification) {
    return localTime(notification.fireDate,
                     notification.repeatInterval == LocalNotification::Repeat::everyMonth);
}

// The result reads: delivery command, options with their values, "--", open command. Each text is
// an argument of its own, so spaces or quotes in a body need no escaping.
std::vector<std::string> UserTimerScheduler::deliveryArguments(
    const LocalNotification& notification) const {
    std::vector<std::string> arguments = configuration_.deliveryCommand;
    const std::vector<std::string> options = {
        "--not-before", std::to_string(std::llround(notification.fireDate)),
        "--body",       notification.alertBody,
        "--action",     notification.alertAction,
    };
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!notification.soundName.empty()) {
        arguments.push_back("--sound");
        arguments.push_back(configuration_.resourcesFolder + "/" + notification.soundName);
    }
    // Ends the options, so that words of the open command beginning with a dash are not read as
    // options of the delivery command.
    arguments.push_back("--");
    arguments.insert(arguments.end(), configuration_.openCommand.begin(),
                     configuration_.openCommand.end());
    return arguments;
}

void UserTimerScheduler::scheduleLocalNotification(const LocalNotification& notification) {
    // Counted here on the caller's thread and passed along by value, so the queue never touches
    // the counter. The first timer gets 1.
    const unsigned serial = ++scheduled_;
    // The notification is copied because the caller's reference may be gone when the work runs;
    // the shared pointer keeps the scheduler alive until then.
    queue_->async([self = shared_from_this(), notification, serial] {
        self->startTimer(notification, serial);
    });
}

void UserTimerScheduler::cancelAllLocalNotifications() {
    queue_->async([self = shared_from_this()] { self->stopTimers(); });
}

// With the prefix "kestrix-reminder", a date of 1710158400, process 812 and serial 3, the unit is
// "kestrix-reminder-1710158400-812-3". The process number keeps apart the timers of different
// runs, which count from 1 again.
void UserTimerScheduler::startTimer(const LocalNotification& notification, unsigned serial) {
    if (!bus_) {
        UnscheduledNotifications().scheduleLocalNotification(notification);
        return;
    }
    // A name of its own for each timer: one just stopped may linger while systemd unloads it.
    const std::string unit = configuration_.unitPrefix + "-" +
                             std::to_string(std::llround(notification.fireDate)) + "-" +
                             std::to_string(getpid()) + "-" + std::to_string(serial);
    const std::vector<std::string> arguments = deliveryArguments(notification);

    GVariantBuilder timer;
    g_variant_builder_init(&timer, G_VARIANT_TYPE("a(sv)"));
    g_variant_builder_add(&timer, "(sv)", "Description",
                          g_variant_new_string(notification.alertBody.c_str()));
    g_variant_builder_add(
        &timer, "(sv)", "TimersCalendar",
        g_variant_new_parsed("[('OnCalendar', %s)]", calendarEvent(notification).c_str()));
    // Has systemd unload the timer once it has elapsed and will not fire again, so that past
    // notifications do not pile up as units.
    g_variant_builder_add(&timer, "(sv)", "RemainAfterElapse", g_variant_new_boolean(FALSE));

    GVariantBuilder service;
    g_variant_builder_init(&service, G_VARIANT_TYPE("a(sv)"));
    g_variant_builder_add(&service, "(sv)", "Description",
                          g_variant_new_string(notification.alertBody.c_str()));
    GVariantBuilder exec;
    g_variant_builder_init(&exec, G_VARIANT_TYPE("a(sasb)"));
    // ExecStart takes the executable's path and then the full argument vector, which repeats that
    // path as its first entry. This needs a delivery command that is not empty. FALSE means that a
    // failing exit counts as a failure of the service.
    g_variant_builder_add(&exec, "(s@asb)", arguments[0].c_str(), stringArray(arguments), FALSE);
    g_variant_builder_add(&service, "(sv)", "ExecStart", g_variant_builder_end(&exec));
    // The program that the command starts outlives the command, and the service with it.
    g_variant_builder_add(&service, "(sv)", "KillMode", g_variant_new_string("process"));
    GVariantBuilder aux;
    g_variant_builder_init(&aux, G_VARIANT_TYPE("a(sa(sv))"));
    // A timer starts the service that shares its name, so both must be built from the same `unit`.
    // The service is passed as an auxiliary unit, created in the same call but not started by it.
    g_variant_builder_add(&aux, "(sa(sv))", (unit + ".service").c_str(), &service);

    // The call consumes both builders, so they must not be used after it. The mode "fail" refuses
    // the job if it would conflict with one already queued.
    const auto started = bus_->call(
        {kService, kPath, kManager, "StartTransientUnit",
         g_variant_new("(ssa(sv)a(sa(sv)))", (unit + ".timer").c_str(), "fail", &timer, &aux),
         "(o)"});
    if (const auto* error = std::get_if<Error>(&started)) {
        log("Local notification: the session's service manager took no timer: " +
            error->localizedDescription);
        UnscheduledNotifications().scheduleLocalNotification(notification);
    }
}

void UserTimerScheduler::stopTimers() {
    // Done before the bus check, since notifications can have landed there for want of a bus or
    // because a single timer was refused.
    UnscheduledNotifications().cancelAllLocalNotifications();
    if (!bus_) return;
    const std::vector<std::string> noStates;
    // An empty state list filters nothing out. The pattern holds no process number, so timers left
    // by earlier runs of the program are found too, and so are loaded services with the prefix.
    const auto listed = bus_->call({kService, kPath, kManager, "ListUnitsByPatterns",
                                    g_variant_new("(@as@as)", stringArray(noStates),
                                                  stringArray({configuration_.unitPrefix + "-*"})),
                                    "(a(ssssssouso))"});
    if (const auto* error = std::get_if<Error>(&listed)) {
        log("Local notification: the scheduled timers could not be listed: " +
            error->localizedDescription);
        return;
    }
    GVariantIter* units = nullptr;
    g_variant_get(std::get<Variant>(listed).get(), "(a(ssssssouso))", &units);
    const gchar* name = nullptr;
    // The "&s" format lends the name instead of copying it: it points into `listed`, which must
    // live through the loop, and is not freed. The null pointers skip the other nine fields.
    while (g_variant_iter_next(units, "(&ssssssouso)", &name, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr)) {
        const auto stopped = bus_->call(
            {kService, kPath, kManager, "StopUnit", g_variant_new("(ss)", name, "replace"), "(o)"});
        // A unit that does not stop is logged and the loop goes on, so one failure does not keep
        // the rest scheduled.
        if (const auto* error = std::get_if<Error>(&stopped)) {
            log(std::string("Local notification: ") + name +
                " did not stop: " + error->localizedDescription);
        }
    }
    g_variant_iter_free(units);
}

}  // namespace platform

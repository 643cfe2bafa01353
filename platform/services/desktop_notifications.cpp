/*
 * Shows a notification over D-Bus and turns the service's later signals into one answer per id.
 * The constructor subscribes first, so the handlers are in place when show() sends its request;
 * they file answers in the shared Answers, and waitForAnswer() blocks until its id has one. The
 * calling thread sleeps in that wait, so the handlers must run on another thread.
 */
#include "platform/services/desktop_notifications.h"

#include <gio/gio.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The action of a click on the notification itself, and the one of its button.
constexpr const char* kDefaultAction = "default";
constexpr const char* kShowAction = "show";
// Let the desktop choose how long the notification stays.
constexpr int kServerDefaultExpiry = -1;

}  // namespace

// The answers that arrived, by notification id. They may come before show() has returned the
// id, so every answer is kept.
struct DesktopNotifications::Answers {
    std::mutex mutex;
    std::condition_variable arrived;
    std::map<std::uint32_t, Answer> byId;

    void record(std::uint32_t id, Answer answer) {
        {
            std::lock_guard lock(mutex);
            // A click can bring ActionInvoked and then NotificationClosed for the same id: emplace
            // keeps opened and ignores the later dismissed.
            byId.emplace(id, answer);  // the first answer counts
        }
        // The woken threads may each wait for a different id, hence all of them.
        arrived.notify_all();
    }
};

DesktopNotifications::DesktopNotifications(std::shared_ptr<DbusConnection> sessionBus)
    : bus_(std::move(sessionBus)), answers_(std::make_shared<Answers>()) {
    // The handlers hold the Answers, not this object, so one that still runs during or after the
    // destructor writes to live memory.
    actionSubscription_ = bus_->subscribe("", kService, "ActionInvoked", kPath,
                                          [answers = answers_](GVariant* parameters) {
                                              std::uint32_t id = 0;
                                              const gchar* action = nullptr;
                                              g_variant_get(parameters, "(u&s)", &id, &action);
                                              const std::string key = action;
                                              if (key == kDefaultAction || key == kShowAction)
                                                  answers->record(id, Answer::opened);
                                          });
    closeSubscription_ = bus_->subscribe("", kService, "NotificationClosed", kPath,
                                         [answers = answers_](GVariant* parameters) {
                                             std::uint32_t id = 0;
                                             std::uint32_t reason = 0;
                                             // The reason is unpacked but not used: whatever
                                             // closed the notification, the answer is dismissed.
                                             g_variant_get(parameters, "(uu)", &id, &reason);
                                             answers->record(id, Answer::dismissed);
                                         });
}

DesktopNotifications::~DesktopNotifications() {
    bus_->unsubscribe(actionSubscription_);
    bus_->unsubscribe(closeSubscription_);
}

std::variant<std::uint32_t, Error> DesktopNotifications::show(
    const DesktopNotification& notification) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // The list alternates key and label: a title of Open gives default, Open, show, Open, and an
    // empty title gives an empty list.
    if (!notification.actionTitle.empty()) {
        for (const char* key : {kDefaultAction, kShowAction}) {
            g_variant_builder_add(&actions, "s", key);
            g_variant_builder_add(&actions, "s", notification.actionTitle.c_str());
        }
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(notification.desktopId.c_str()));
    if (!notification.soundFile.empty()) {
        g_variant_builder_add(&hints, "{sv}", "sound-file",
                              g_variant_new_string(notification.soundFile.c_str()));
    }
    // g_variant_new consumes both builders, so neither is cleared here; the 0u asks for a new
    // notification instead of replacing one.
    const auto reply =
        bus_->call({kService, kPath, kService, "Notify",
                    g_variant_new("(susssasa{sv}i)", notification.applicationName.c_str(), 0u, "",
                                  notification.summary.c_str(), notification.body.c_str(), &actions,
                                  &hints, kServerDefaultExpiry),
                    "(u)"});
    if (const auto* error = std::get_if<Error>(&reply)) return *error;
    std::uint32_t id = 0;
    g_variant_get(std::get<Variant>(reply).get(), "(u)", &id);
    return id;
}

DesktopNotifications::Answer DesktopNotifications::waitForAnswer(std::uint32_t id) {
    std::unique_lock lock(answers_->mutex);
    // There is no time limit, so the id must be one that show() returned. An answer that came
    // earlier ends the wait at once, and since entries stay in the map a second call gives the
    // same answer.
    answers_->arrived.wait(lock, [&] { return answers_->byId.count(id) > 0; });
    return answers_->byId.at(id);
}

}  // namespace platform

// The launch's first and last steps: the reminder, and the version check with what the first
// start after an installation or a change of version does.

#include <algorithm>
#include <set>

#include "app/AppDelegate.h"
#include "app/bookmark_store.h"
#include "app/bundle_version.h"
#include "app/reminder.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/local_notification.h"
#include "settings/ksSettingsManager.h"

using Setting = ksSettingsManager::Setting;

namespace {

constexpr const char* kStartupVersionsKey = "prevStartupVersions";

// The name doubles as a key: seedBookmarks skips an entry whose name is already stored.
struct SeedBookmark {
    const char* name;
    double lat, lon, latspan, lonspan;
};

constexpr SeedBookmark kSeedBookmarks[] = {
    {"Amsterdam, Netherlands", 52.25, 4.75, 0.7, 0.88},
    {"London, UK", 51.47, -0.43, 0.71, 0.88},
    {"Los Angeles, USA", 34.01, -118.52, 7.59, 7.03},
    {"Melbourne, Australia", -38.109, 144.822, 7.18, 7.03},
};

}  // namespace

void AppDelegate::nagLocalNote() {
    platform::LocalNotificationScheduler& scheduler = platform::localNotificationScheduler();
    // Cancelling first keeps a single reminder pending; otherwise each launch could add one. As
    // the date counts from now, it comes due only after 60 days without a launch.
    scheduler.cancelAllLocalNotifications();
    scheduler.scheduleLocalNotification(reminderNotification(platform::clock().now()));
}

void AppDelegate::versionCheck() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const std::string version = bundleVersion();
    // No list at all means a fresh installation; a list without this version means an upgrade or
    // downgrade. With {"1.0", "1.1"} stored, version "1.2" runs the change steps and makes the
    // list three long; going back to "1.1" later runs nothing, since it is listed.
    auto versions = defaults.stringArrayForKey(kStartupVersionsKey);
    if (!versions) {
        firstStartAfterFreshInstall();
        // The list is written after the steps, so a start cut short repeats them at the next
        // launch instead of skipping them.
        defaults.setStringArray(kStartupVersionsKey, {version});
    } else if (std::find(versions->begin(), versions->end(), version) == versions->end()) {
        firstStartAfterUpgradeDowngrade();
        versions->push_back(version);
        defaults.setStringArray(kStartupVersionsKey, std::move(*versions));
    }
    defaults.synchronize();
}

void AppDelegate::firstStartAfterFreshInstall() {
    for (const Setting setting : {Setting::MoveShips, Setting::FAAData, Setting::ICAOType,
                                  Setting::ShowFlightNo, Setting::DisplayType}) {
        writeSetting(setting, 1);
    }
    platform::UserDefaults::standard().synchronize();
    seedBookmarks();
}

void AppDelegate::firstStartAfterUpgradeDowngrade() {
    // A device without multitasking gets 0 for both settings. As versionCheck runs after
    // overrideSettings, this FAAData value replaces the 1 written there.
    const int moving = ksSettingsManager::sharedInstance().isMultitaskingCapable() ? 1 : 0;
    writeSetting(Setting::MoveShips, moving);
    writeSetting(Setting::FAAData, moving);
    for (const Setting setting : {Setting::ICAOType, Setting::ShowFlightNo, Setting::DisplayType}) {
        writeSetting(setting, 1);
    }
    platform::UserDefaults::standard().synchronize();
}

void AppDelegate::writeSetting(Setting setting, int value) {
    // The manager takes the plain value and the defaults get the result of storedForm, so the two
    // numbers can differ. Callers synchronize once after their batch of writes.
    ksSettingsManager::sharedInstance().setValue(setting, value);
    platform::UserDefaults::standard().setInteger(ksSettingsManager::defaultsKey(setting),
                                                  ksSettingsManager::storedForm(setting, value));
}

void AppDelegate::seedBookmarks() {
    // Relies on didFinishLaunching having built the context already; without a store nothing is
    // seeded.
    if (!managedObjectContext_) return;
    // A start that ended between the seeding and the version list's write seeds again at the
    // next launch; a name stored already keeps that launch from adding it twice.
    std::set<std::string> stored;
    auto fetched = managedObjectContext_->executeFetchRequest({kEventEntity, {}});
    if (auto* events = std::get_if<0>(&fetched)) {
        for (const auto& event : *events)
            stored.insert(event->get<std::string>("name"));
    }
    for (const SeedBookmark& seed : kSeedBookmarks) {
        if (stored.count(seed.name) > 0) continue;
        auto event = managedObjectContext_->insertNewObject(kEventEntity);
        if (!event) return;
        event->setValue("lat", seed.lat);
        event->setValue("lon", seed.lon);
        event->setValue("latspan", seed.latspan);
        event->setValue("lonspan", seed.lonspan);
        event->setValue("name", std::string(seed.name));
        // Saving inside the loop stores each bookmark by itself, so a failure is logged and the
        // next seed is still tried.
        if (const auto error = managedObjectContext_->save()) {
            platform::log(error->localizedDescription);
        }
    }
}

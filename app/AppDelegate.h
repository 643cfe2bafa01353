#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/crash_reporter.h"
#include "platform/services/login_return.h"
#include "platform/services/rating_prompt.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/object_model.h"
#include "platform/store/persistent_store_coordinator.h"
#include "platform/ui/application_delegate.h"
#include "platform/ui/window.h"
#include "settings/ksSettingsManager.h"

class mapViewController;

// The application delegate: starts the program's pieces in their order at launch, starts and
// stops the live data as the program becomes active and inactive, takes the URLs handed to the
// program, and owns the window, the map screen and the bookmark store. Main thread only.
class AppDelegate final : public platform::ApplicationDelegate,
                          public platform::CrashReporterDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    // --- Lifecycle ---
    bool didFinishLaunching() override;
    void didBecomeActive() override;
    void willResignActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;

    // --- URLs handed to the program ---
    // The newer and the older form of the same call (the desktop names no source program and
    // no annotation). Not a URL: false. A URL of the program's own scheme, compared exactly:
    // read as a launch URL, and true whatever its query holds. Any other scheme: handed to the
    // social client only as the return of a login it started and still waits for; false else.
    bool openURL(const std::string& url) override;
    bool handleOpenURL(std::string_view url);
    // Applies the query's "flight", "screen" and "merltest", in this order, each when present.
    void parseURLForLaunch(std::string_view url);

    // --- The bookmark store, built on first request ---
    // The one context, or nullptr when the store could not be opened (logged once).
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();
    std::shared_ptr<const platform::ObjectModel> managedObjectModel();
    std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator();
    // The user's documents folder, made when missing.
    std::filesystem::path applicationDocumentsDirectory() const;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<mapViewController>& viewController() const { return viewController_; }

    // --- What the crash reporter asks ---
    std::optional<std::string> userNameForCrashReporter() override { return std::nullopt; }
    // The user default "ksIDEmail", which the program itself never writes.
    std::optional<std::string> userEmailForCrashReporter() override;
    bool shouldUseLiveIdentifier() override { return true; }

private:
    // Moves the one reminder notification to 60 days from now.
    void nagLocalNote();
    // Recognises the first start after an installation and the first start of a version that
    // has not run here before, and runs the steps for it.
    void versionCheck();
    void firstStartAfterFreshInstall();
    void firstStartAfterUpgradeDowngrade();
    // Sets the setting and writes its stored form under its key.
    static void writeSetting(ksSettingsManager::Setting setting, int value);
    // Adds the four example bookmarks, each saved at once.
    void seedBookmarks();
    void setUpCrashReporter();
    void overrideSettings();
    // The client whose login may be waiting for its return URL; none while no login waits.
    platform::LoginReturnReceiver* socialClient();
    // Writes the bookmarks' pending changes, logging a failure; nothing when there are none.
    void saveBookmarksIfChanged();

    std::shared_ptr<const platform::ObjectModel> managedObjectModel_;
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext_;
    std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator_;
    bool storeFailed_ = false;
    // The live data was running when the program last resigned active.
    bool liveDataStoppedByResign_ = false;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<mapViewController> viewController_;
    platform::CrashReporter crashReporter_;
    std::shared_ptr<platform::RatingPrompt> ratingPrompt_;
};

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/crash_reporter.h"
#include "platform/services/rating_prompt.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/object_model.h"
#include "platform/store/persistent_store_coordinator.h"
#include "platform/ui/application_delegate.h"
#include "platform/ui/window.h"

class mapViewController;

// The application delegate: starts the program's pieces in their order at launch, starts and
// stops the live data as the program becomes active and inactive, and owns the window, the map
// screen and the bookmark store. Main thread only.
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
    // Reschedules the reminder notification, and runs the first-start steps after an
    // installation or an upgrade. Neither has anything to do until they are built.
    void nagLocalNote() {}
    void versionCheck() {}
    void setUpCrashReporter();
    void overrideSettings();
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

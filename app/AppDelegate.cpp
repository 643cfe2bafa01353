/*
 * Runs the application's lifecycle callbacks and builds the bookmark store they rely on. Launch
 * fixes the order: the reminder, crash reporter and settings come first, then the store and the
 * map screen, and the version check last, because it seeds bookmarks through
 * managedObjectContext_. The store grows from that context's accessor, which asks for the
 * coordinator, which asks for the object model; each is kept after its first creation. Later
 * callbacks start and stop the live data and save bookmark changes still pending.
 */
#include "app/AppDelegate.h"

#include "app/app_configuration.h"
#include "app/bookmark_store.h"
#include "app/bundle_version.h"
#include "app/rating_alert.h"
#include "map/mapViewController.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/network_activity_indicator.h"
#include "screens/QuillaneUpdates.h"
#include "screens/ksAdViewController.h"
#include "screens/ksLocalAdManager.h"
#include "settings/ksSettingsManager.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/ksTimeManager.h"

using Setting = ksSettingsManager::Setting;

// The prompt is made here because didFinishLaunching and willEnterForeground use ratingPrompt_
// without a null check.
AppDelegate::AppDelegate() {
    const platform::Bundle& bundle = platform::Bundle::main();
    ratingPrompt_ = std::make_shared<platform::RatingPrompt>(
        platform::RatingPromptConfiguration{std::string(bundle.displayName), bundleVersion(),
                                            storePageAddress()},
        platform::UserDefaults::standard(), presentRatingAlert);
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::didFinishLaunching() {
    nagLocalNote();
    setUpCrashReporter();
    overrideSettings();
    platform::NetworkActivityIndicator::sharedManager().setEnabled(true);
    // Called for its side effect: it fills managedObjectContext_, which setManagedObjectContext
    // below and seedBookmarks in versionCheck read directly. The member stays null when the store
    // does not open.
    managedObjectContext();
    window_ = std::make_shared<platform::Window>();
    viewController_ = std::make_shared<mapViewController>(mapViewController::kLayoutName);
    // The map screen's view loads here, before it has the bookmark context.
    window_->setRootViewController(viewController_);
    viewController_->setManagedObjectContext(managedObjectContext_);
    window_->makeKeyAndVisible();
    ratingPrompt_->appLaunched();
    QuillaneUpdates::appLaunched();
    versionCheck();
    return true;
}

void AppDelegate::setUpCrashReporter() {
    crashReporter_.configure(
        {crashReporterBetaIdentifier(), crashReporterLiveIdentifier(), crashReportUploadAddress(),
         platform::Folders::forProcess().data / "crash-reports"},
        this);
    crashReporter_.setSendsReportsWithoutAsking(true);
    crashReporter_.start();
}

// Runs at each launch, so values stored for these two settings by an earlier run are replaced.
// versionCheck comes later and can write FAAData again.
void AppDelegate::overrideSettings() {
    writeSetting(Setting::FAAData, 1);
    writeSetting(Setting::HistLine, 0);
    platform::UserDefaults::standard().synchronize();
}

void AppDelegate::didBecomeActive() {
    if (ksSettingsManager::sharedInstance().isMultitaskingCapable()) {
        ksLiveDataManager::sharedInstance().startTimer();
        ksTimeManager::sharedInstance().getAndSetOffset();
    }
    // Zero means there is no ad to show. The null check covers an activation before launch has
    // made the map screen.
    if (const int adNumber = ksLocalAdManager::sharedInstance().getAdNumber(); adNumber != 0) {
        auto advertisement = std::make_shared<ksAdViewController>();
        advertisement->setAdNumber(adNumber);
        if (viewController_) viewController_->presentViewController(std::move(advertisement), true);
    }
}

void AppDelegate::willResignActive() {
    ksLiveDataManager::sharedInstance().stopTimer();
}

void AppDelegate::didEnterBackground() {
    ksLiveDataManager::sharedInstance().stopTimer();
    saveBookmarksIfChanged();
}

void AppDelegate::willEnterForeground() {
    ratingPrompt_->appEnteredForeground();
    QuillaneUpdates::appLaunched();
}

void AppDelegate::willTerminate() {
    ksLiveDataManager::sharedInstance().stopTimer();
    // A bookmark whose save failed earlier is not lost at the end of the run.
    saveBookmarksIfChanged();
}

void AppDelegate::saveBookmarksIfChanged() {
    // Tests the member rather than calling managedObjectContext(), so going to the background or
    // ending does not open the store.
    if (!managedObjectContext_ || !managedObjectContext_->hasChanges()) return;
    if (const auto error = managedObjectContext_->save()) {
        platform::log("Could not save the bookmarks: " + error->localizedDescription);
    }
}

std::optional<std::string> AppDelegate::userEmailForCrashReporter() {
    return platform::UserDefaults::standard().stringForKey("ksIDEmail");
}

std::shared_ptr<const platform::ObjectModel> AppDelegate::managedObjectModel() {
    if (!managedObjectModel_) managedObjectModel_ = bookmarkObjectModel();
    return managedObjectModel_;
}

std::shared_ptr<platform::PersistentStoreCoordinator> AppDelegate::persistentStoreCoordinator() {
    // storeFailed_ makes a failed open final for this run: later calls return the null pointer
    // without trying the file or logging again.
    if (persistentStoreCoordinator_ || storeFailed_) return persistentStoreCoordinator_;
    const auto storeFile = applicationDocumentsDirectory() / kBookmarkStoreFileName;
    auto opened = platform::PersistentStoreCoordinator::open(managedObjectModel(), storeFile);
    if (auto* error = std::get_if<platform::Error>(&opened)) {
        // The program runs on without bookmarks; the file is left as it is.
        platform::log("Unresolved error " + error->localizedDescription + ", " + error->domain +
                      " " + std::to_string(error->code));
        storeFailed_ = true;
        return nullptr;
    }
    persistentStoreCoordinator_ = std::get<0>(std::move(opened));
    return persistentStoreCoordinator_;
}

std::shared_ptr<platform::ManagedObjectContext> AppDelegate::managedObjectContext() {
    if (managedObjectContext_) return managedObjectContext_;
    // Without a coordinator the context stays null, and callers must check for that.
    if (auto coordinator = persistentStoreCoordinator()) {
        managedObjectContext_ = std::make_shared<platform::ManagedObjectContext>(coordinator);
    }
    return managedObjectContext_;
}

std::filesystem::path AppDelegate::applicationDocumentsDirectory() const {
    const auto documents = platform::Folders::forProcess().data / "Documents";
    std::error_code ignored;
    // The error code overload keeps a file system failure from throwing; the path is returned even
    // when the folder could not be made.
    std::filesystem::create_directories(documents, ignored);
    return documents;
}

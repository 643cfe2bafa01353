/*
 * Takes an AppDelegate through launch, activation, background and termination and checks what that
 * leaves in the settings, the screens, the timers, the recorded requests and the bookmark store.
 * The fixture puts a recording transport in place of the network and empties the Documents folder
 * before a test; launch() then builds a delegate and drains the loop, so that queued work is done
 * before anything is checked. The user defaults and the shared managers live on from one test to
 * the next, so tests set the values they depend on first.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/bookmark_store.h"
#include "settings/ksSettingsManager.h"
#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/device.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/recording_transport.h"
#include "screens/ksAdViewController.h"
#include "screens/ksLocalAdManager.h"
#include "screens/screen_layouts.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"
#include "traffic/ksLiveDataManager.h"

namespace {

using platform::UserDefaults;

class AppDelegateTest : public testing::Test {
protected:
    AppDelegateTest() {
        platform::setHttpTransport(transport);
        registerMapScreenLayout();
        registerScreenLayouts();
        std::filesystem::remove_all(documents());
        // Every test starts as after a fresh installation: no house advertisement is due.
        ksLocalAdManager::sharedInstance().setOpenCount(1);
    }
    ~AppDelegateTest() override {
        // The delegate goes first and the loop is drained next, so work it left queued runs while
        // the recording transport and the device override are still in place.
        delegate.reset();
        driver.runUntilIdle();
        platform::overrideDevice(std::nullopt);
        platform::setHttpTransport(nullptr);
    }

    static std::filesystem::path documents() {
        return platform::Folders::forProcess().data / "Documents";
    }
    void multitasking(bool capable) {
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.multitaskingSupported = capable;
        platform::overrideDevice(device);
    }
    void launch() {
        // On a second launch in one test the new delegate is built before the old one is
        // destroyed. A failed assertion below leaves this helper, not the test that called it.
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching());
        driver.runUntilIdle();
    }
    ksLiveDataManager& liveData() { return ksLiveDataManager::sharedInstance(); }
    bool timersRunning() {
        return liveData().pollTimer() && liveData().pollTimer()->isValid() &&
               liveData().deltaTimer() && liveData().deltaTimer()->isValid();
    }

    // Declared first and so destroyed last, after the routes, the transport and the delegate.
    kxtest::LoopDriver driver;
    // The message checks find no network, so they send nothing the recording transport holds.
    kxtest::FixedRoutes routes{kxtest::FixedRoutes::Network::loopbackOnly};
    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, LaunchOverridesTwoSettingsInTheirStoredForms) {
    // A stored 0 means off for FAAData but on for HistLine, which is kept inverted, so launch has
    // to change both. Afterwards FAAData is 1 and stored as 1, while HistLine is 0 and stored as
    // 1.
    UserDefaults::standard().setInteger("kFAAData", 0);
    UserDefaults::standard().setInteger("kHistLine", 0);
    launch();
    auto& settings = ksSettingsManager::sharedInstance();
    EXPECT_EQ(settings.FAAData(), 1);
    EXPECT_EQ(settings.HistLine(), 0);
    EXPECT_EQ(UserDefaults::standard().integerForKey("kFAAData"), 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey("kHistLine"), 1);
}

TEST_F(AppDelegateTest, LaunchShowsTheMapScreenWithTheBookmarkContext) {
    launch();
    ASSERT_TRUE(delegate->window());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    ASSERT_TRUE(delegate->viewController());
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->viewController());
    EXPECT_TRUE(delegate->viewController()->isViewLoaded());
    EXPECT_EQ(delegate->viewController()->managedObjectContext(), delegate->managedObjectContext());
    // The constructor removed the folder, so this launch must have created the file.
    EXPECT_TRUE(std::filesystem::exists(documents() / kBookmarkStoreFileName));
}

TEST_F(AppDelegateTest, ActivationStartsTheLiveDataOnlyOnAMultitaskingDevice) {
    struct Case {
        bool multitasking, timers;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.multitasking);
        // The live-data manager is shared, so timers started in the first case could still be
        // running in the second, which expects none.
        liveData().stopTimer();
        multitasking(c.multitasking);
        launch();
        // Counted after launch, which leaves its own requests out.
        const size_t before = transport->requestCount();
        delegate->didBecomeActive();
        driver.runUntilIdle();
        EXPECT_EQ(timersRunning(), c.timers);
        // The live-data request and the clock request, or neither.
        EXPECT_EQ(transport->requestCount() - before, c.timers ? 2u : 0u);
    }
}

TEST_F(AppDelegateTest, ResignBackgroundAndTerminateStopTheTimers) {
    multitasking(true);
    launch();
    for (auto step : {&AppDelegate::willResignActive, &AppDelegate::didEnterBackground,
                      &AppDelegate::willTerminate}) {
        // The step before stopped the timers, so they are started again; otherwise the check after
        // the step would prove nothing.
        delegate->didBecomeActive();
        ASSERT_TRUE(timersRunning());
        ((*delegate).*step)();
        EXPECT_FALSE(timersRunning());
    }
}

TEST_F(AppDelegateTest, EveryFifthActivationPresentsTheNextHouseAdvertisement) {
    launch();
    const auto& map = delegate->viewController();
    // The fixture set the open count to 1 and five activations bring it to 6; launch adds nothing.
    // The loop is drained before each look, so that a presentation still queued is not missed.
    for (int activation = 1; activation <= 4; ++activation) {
        SCOPED_TRACE(activation);
        delegate->didBecomeActive();
        driver.runUntilIdle();
        EXPECT_EQ(map->presentedViewController(), nullptr);
    }
    delegate->didBecomeActive();
    driver.runUntilIdle();
    const auto advertisement =
        std::dynamic_pointer_cast<ksAdViewController>(map->presentedViewController());
    ASSERT_TRUE(advertisement);
    EXPECT_EQ(advertisement->adNumber(), 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey(ksLocalAdManager::kOpenCountKey), 6);
}

TEST_F(AppDelegateTest, LaunchAndEveryReturnToTheForegroundCheckForAMessage) {
    // Tables that cannot be read make each check log one line and end.
    kxtest::FixedRoutes unreadable{kxtest::FixedRoutes::Network::unreadable};
    platform::LogCapture log;
    // The count is a running total, and the loop is drained first so that it takes in checks still
    // queued: 1 after launch, 2 after the return, still 2 after activation, which makes no check
    // of its own.
    const auto checks = [&] {
        driver.runUntilIdle();
        return log.count("Error. Could not recover network reachability flags");
    };
    launch();
    EXPECT_EQ(checks(), 1u);
    delegate->didEnterBackground();
    delegate->willEnterForeground();
    EXPECT_EQ(checks(), 2u);
    delegate->didBecomeActive();
    EXPECT_EQ(checks(), 2u);
}

TEST_F(AppDelegateTest, TheBookmarkStoreIsBuiltOnceAndKeepsEqualNames) {
    delegate = std::make_unique<AppDelegate>();
    const auto context = delegate->managedObjectContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(delegate->managedObjectContext(), context);
    EXPECT_EQ(delegate->persistentStoreCoordinator(), delegate->persistentStoreCoordinator());
    // Nothing makes a name unique: both objects must still be there after the save.
    for (const char* name : {"Home", "Home"}) {
        auto event = context->insertNewObject(kEventEntity);
        event->setValue("name", std::string(name));
        event->setValue("lat", 51.5);
    }
    ASSERT_FALSE(context->save());
    auto fetched = context->executeFetchRequest({kEventEntity, {{"name", true}}});
    EXPECT_EQ(std::get<0>(fetched).size(), 2u);
}

TEST_F(AppDelegateTest, ChangesLeftUnsavedAreWrittenOnTheWayOut) {
    for (auto leave : {&AppDelegate::didEnterBackground, &AppDelegate::willTerminate}) {
        launch();
        auto event = delegate->managedObjectContext()->insertNewObject(kEventEntity);
        event->setValue("name", std::string("Unsaved"));
        // Shows that there is something to save, without which the check after leaving would pass
        // for nothing.
        ASSERT_TRUE(delegate->managedObjectContext()->hasChanges());
        ((*delegate).*leave)();
        EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
    }
}

TEST_F(AppDelegateTest, AStoreThatCannotBeOpenedLeavesTheProgramRunningWithoutBookmarks) {
    std::filesystem::create_directories(documents());
    const std::string foreign = "these are not the bookmarks you are looking for";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before launch tries to open it.
    std::ofstream(documents() / kBookmarkStoreFileName) << foreign;
    platform::LogCapture log;
    launch();
    EXPECT_FALSE(delegate->managedObjectContext());
    // Launch and these two calls together log one error, so a failed opening is not reported again
    // on later requests.
    EXPECT_FALSE(delegate->managedObjectContext());
    EXPECT_EQ(log.count("Unresolved error "), 1u);
    EXPECT_EQ(delegate->viewController()->managedObjectContext(), nullptr);
    delegate->didEnterBackground();  // nothing to save, nothing fails
    std::ifstream kept(documents() / kBookmarkStoreFileName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), foreign);
}

TEST_F(AppDelegateTest, CrashReportsCarryTheConfiguredContactOnly) {
    delegate = std::make_unique<AppDelegate>();
    // Defaults outlive a test, so an address stored earlier is removed first.
    UserDefaults::standard().remove("ksIDEmail");
    EXPECT_EQ(delegate->userEmailForCrashReporter(), std::nullopt);
    UserDefaults::standard().setString("ksIDEmail", "pilot@example.com");
    EXPECT_EQ(delegate->userEmailForCrashReporter(), "pilot@example.com");
    EXPECT_EQ(delegate->userNameForCrashReporter(), std::nullopt);
    EXPECT_TRUE(delegate->shouldUseLiveIdentifier());
}

}  // namespace

// The launch's reminder and its version check, over several launches of the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/AppDelegate.h"
#include "app/bookmark_store.h"
#include "app/bundle_version.h"
#include "app/reminder.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/recording_transport.h"
#include "platform/services/local_notification.h"
#include "settings/ksSettingsManager.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"
#include "traffic/ksLiveDataManager.h"

namespace {

using platform::UserDefaults;
using Setting = ksSettingsManager::Setting;

// The tests set these five to 0 before the launch under test, so a 1 found afterwards was written
// by that launch.
constexpr Setting kFirstStartSettings[] = {Setting::MoveShips, Setting::FAAData, Setting::ICAOType,
                                           Setting::ShowFlightNo, Setting::DisplayType};

// Gives each test the state of a program that has never run: no Documents folder, no version list
// and the five settings at 0. The settings, the defaults and the platform's overrides belong to
// the whole process, so the constructor resets what an earlier test may have left and the
// destructor takes the overrides away again.
class FirstStartTest : public testing::Test {
protected:
    // The members declared below are built before this body runs, so the two recorders exist by
    // now. They are installed before launch() makes a delegate, which keeps the launch's requests
    // and reminders inside the test.
    FirstStartTest() {
        platform::setHttpTransport(transport);
        platform::setLocalNotificationScheduler(reminders);
        registerMapScreenLayout();
        std::filesystem::remove_all(documents());
        UserDefaults::standard().remove("prevStartupVersions");
        for (const Setting setting : kFirstStartSettings)
            userChanges(setting, 0);
    }
    // The delegate goes first, while the recorders are still installed, and the loop then runs
    // whatever its end left queued. The live data is a shared instance that outlives the fixture,
    // so its timer is stopped by hand before the driver goes away.
    ~FirstStartTest() override {
        delegate.reset();
        driver.runUntilIdle();
        ksLiveDataManager::sharedInstance().stopTimer();
        overrideBundleVersion(std::nullopt);
        platform::overrideDevice(std::nullopt);
        platform::setLocalNotificationScheduler(nullptr);
        platform::setHttpTransport(nullptr);
    }

    // The folder of the bookmark store. Removing it gives the next launch an empty store, while
    // the version list, kept in the user defaults, stays as it was.
    static std::filesystem::path documents() {
        return platform::Folders::forProcess().data / "Documents";
    }
    // A start of the program at `version`, after the last one has ended.
    void launch(const std::string& version) {
        // Reset by itself, because assigning the new delegate directly would build it while the
        // old one still lived, and two would share one store.
        delegate.reset();
        // Set before the delegate exists, so that no part of the launch sees the earlier version.
        overrideBundleVersion(version);
        delegate = std::make_unique<AppDelegate>();
        // A failure here leaves launch() only; the calling test goes on with its own checks.
        ASSERT_TRUE(delegate->didFinishLaunching());
        driver.runUntilIdle();
    }
    // What the settings screen does with a change.
    static void userChanges(Setting setting, int value) {
        // A setting lives in two places, the shared manager's memory and the user defaults in
        // their stored form. Both are written, or the running value and the stored one would
        // disagree before the launch under test.
        ksSettingsManager::sharedInstance().setValue(setting, value);
        UserDefaults::standard().setInteger(ksSettingsManager::defaultsKey(setting),
                                            ksSettingsManager::storedForm(setting, value));
    }
    // Needs a launch() first, since the delegate is null until then. A delegate whose store did
    // not open has no context and gives an empty list, the same as an empty store.
    std::vector<std::string> bookmarkNames() {
        std::vector<std::string> names;
        if (!delegate->managedObjectContext()) return names;
        // Sorted by name, so the result can be compared with kSeededNames element by element.
        auto fetched =
            delegate->managedObjectContext()->executeFetchRequest({kEventEntity, {{"name", true}}});
        for (const auto& event : std::get<0>(fetched)) {
            names.push_back(event->get<std::string>("name"));
        }
        return names;
    }
    void deleteBookmarks() {
        auto context = delegate->managedObjectContext();
        const auto fetched = context->executeFetchRequest({kEventEntity, {}});
        for (const auto& event : std::get<0>(fetched))
            context->deleteObject(event);
        // Without the save the deletions would end with this context, and the next launch would
        // find the bookmarks again.
        ASSERT_FALSE(context->save());
    }
    // An empty optional equals no list, so comparing this with a vector also fails when nothing,
    // or something other than a list, is stored.
    static std::optional<std::vector<std::string>> versions() {
        return UserDefaults::standard().stringArrayForKey("prevStartupVersions");
    }
    // `moving` is the value expected of MoveShips and FAAData; the other three are expected to be
    // 1 in any case. With moving 0, for example, MoveShips and FAAData must be 0 while ICAOType,
    // ShowFlightNo and DisplayType are 1.
    static void expectFirstStartSettings(int moving) {
        for (const Setting setting : kFirstStartSettings) {
            const bool followsMoving = setting == Setting::MoveShips || setting == Setting::FAAData;
            const int expected = followsMoving ? moving : 1;
            EXPECT_EQ(ksSettingsManager::sharedInstance().value(setting), expected)
                << ksSettingsManager::name(setting);
            // Reads the stored integer as it is, so this also requires that the stored form of
            // these settings' 0 and 1 is the same number.
            EXPECT_EQ(
                UserDefaults::standard().integerForKey(ksSettingsManager::defaultsKey(setting)),
                expected)
                << ksSettingsManager::defaultsKey(setting);
        }
    }

    // Declared first, so it is built before the members below and destroyed after them.
    kxtest::LoopDriver driver;
    // The message checks find no network, so they send nothing the recording transport holds.
    kxtest::FixedRoutes routes{kxtest::FixedRoutes::Network::loopbackOnly};
    // The fixture keeps its own reference, through which a test reads the recorded requests.
    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::shared_ptr<platform::RecordingNotificationScheduler> reminders =
        std::make_shared<platform::RecordingNotificationScheduler>();
    // Null until the first launch().
    std::unique_ptr<AppDelegate> delegate;
};

// In ascending order of name, as bookmarkNames() returns them.
const std::vector<std::string> kSeededNames = {"Amsterdam, Netherlands", "London, UK",
                                               "Los Angeles, USA", "Melbourne, Australia"};

TEST_F(FirstStartTest, AFreshInstallWritesTheSettingsSeedsTheBookmarksAndRecordsTheVersion) {
    launch("1.0");
    EXPECT_EQ(versions(), std::vector<std::string>{"1.0"});
    expectFirstStartSettings(1);
    EXPECT_EQ(bookmarkNames(), kSeededNames);
    // The same order as in bookmarkNames(), which makes index 3 the last name, Melbourne.
    auto fetched =
        delegate->managedObjectContext()->executeFetchRequest({kEventEntity, {{"name", true}}});
    const auto& melbourne = std::get<0>(fetched)[3];
    EXPECT_EQ(melbourne->get<double>("lat"), -38.109);
    EXPECT_EQ(melbourne->get<double>("lon"), 144.822);
    EXPECT_EQ(melbourne->get<double>("latspan"), 7.18);
    EXPECT_EQ(melbourne->get<double>("lonspan"), 7.03);
    // The launch has saved the seeds itself; none of them waits for a later save.
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

// A version counts as new when the list does not hold it, whichever way the number moves. "0.9"
// after "1.0" is new and is appended, giving {"1.0", "0.9"}, while "1" after {"1", "2"} is known
// and leaves the list in its old order.
TEST_F(FirstStartTest, LaterLaunchesByVersion) {
    struct Case {
        const char* what;
        std::vector<std::string> earlier;  // versions started before, in order
        std::string version;               // the launch under test
        bool multitasking;
        std::vector<std::string> versionsAfter;
        bool firstStartSettings;  // the version check wrote them
        // Handed to expectFirstStartSettings(), and read only where firstStartSettings is true;
        // the 0 in the other rows is not checked.
        int moving;
    };
    const Case cases[] = {
        {"same version again", {"1.0"}, "1.0", true, {"1.0"}, false, 0},
        {"new version", {"1.0"}, "2.0", true, {"1.0", "2.0"}, true, 1},
        {"new version, no multitasking", {"1.0"}, "2.0", false, {"1.0", "2.0"}, true, 0},
        {"back to a version that ran", {"1", "2"}, "1", true, {"1", "2"}, false, 0},
        {"down to one that never ran", {"1.0"}, "0.9", true, {"1.0", "0.9"}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's delegate before the folder with its store is removed.
        delegate.reset();
        std::filesystem::remove_all(documents());
        UserDefaults::standard().remove("prevStartupVersions");
        // These run with the machine's own device facts. The first of them seeds the bookmarks, so
        // that the deletion below has something to delete.
        for (const std::string& version : c.earlier)
            launch(version);
        // Meanwhile the user turned the five settings off and deleted the bookmarks.
        for (const Setting setting : kFirstStartSettings)
            userChanges(setting, 0);
        // Leaves a store that exists but is empty. A launch that seeded by looking for missing
        // bookmarks would fill it again, and the check below would show it.
        deleteBookmarks();
        // Starts from the real facts and changes multitasking alone, so a difference between the
        // two "new version" rows comes from that fact.
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.multitaskingSupported = c.multitasking;
        platform::overrideDevice(device);

        launch(c.version);

        EXPECT_EQ(versions(), c.versionsAfter);
        EXPECT_TRUE(bookmarkNames().empty());  // only an installation seeds
        if (c.firstStartSettings) {
            expectFirstStartSettings(c.moving);
        } else {
            // Untouched, but for FAAData, which every launch sets to 1.
            EXPECT_EQ(ksSettingsManager::sharedInstance().MoveShips(), 0);
            // Had the version check written the settings, these two would be 1 with or without
            // multitasking.
            EXPECT_EQ(ksSettingsManager::sharedInstance().ICAOType(), 0);
            EXPECT_EQ(UserDefaults::standard().integerForKey("kShowFlightNo"), 0);
        }
        platform::overrideDevice(std::nullopt);
    }
}

// The stored text names the very version that is launched, so only its type sets it apart from a
// known version. The launch must replace it with the list {"1.0"} and act as on a fresh install.
TEST_F(FirstStartTest, AVersionListThatIsNotAListCountsAsAFreshInstall) {
    struct Case {
        const char* what;
        bool seededBefore;
    };
    for (const Case c : {Case{"empty store", false}, Case{"seeded already", true}}) {
        SCOPED_TRACE(c.what);
        delegate.reset();
        std::filesystem::remove_all(documents());
        UserDefaults::standard().remove("prevStartupVersions");
        // Puts the four bookmarks in the store beforehand, so the launch below seeds a store that
        // already holds them.
        if (c.seededBefore) launch("1.0");
        for (const Setting setting : kFirstStartSettings)
            userChanges(setting, 0);
        UserDefaults::standard().setString("prevStartupVersions", "1.0");

        launch("1.0");

        EXPECT_EQ(versions(), std::vector<std::string>{"1.0"});
        expectFirstStartSettings(1);
        EXPECT_EQ(bookmarkNames(), kSeededNames);  // the four, each once
    }
}

// With no version list the second launch is a fresh install again, but its store already holds the
// four. Seeding without looking would leave eight names, each twice.
TEST_F(FirstStartTest, AStartKilledBetweenSeedingAndRecordingTheVersionSeedsNoDuplicates) {
    launch("1.0");
    ASSERT_EQ(bookmarkNames(), kSeededNames);
    // What such a start leaves: the first-start settings and the four bookmarks written, the
    // version list not.
    delegate.reset();
    UserDefaults::standard().remove("prevStartupVersions");
    // Written out too, so that the file agrees with what a killed start would have left.
    ASSERT_TRUE(UserDefaults::standard().synchronize());

    launch("1.0");
    EXPECT_EQ(bookmarkNames(), kSeededNames);
    EXPECT_EQ(versions(), std::vector<std::string>{"1.0"});
}

TEST_F(FirstStartTest, AStoreThatCannotOpenSeedsNothingButTheSettingsAndVersionAreWritten) {
    // The constructor removed this folder, and an ofstream does not create the folders of its
    // path.
    std::filesystem::create_directories(documents());
    std::ofstream(documents() / kBookmarkStoreFileName) << "not a bookmark store";
    platform::LogCapture log;
    launch("1.0");
    EXPECT_FALSE(delegate->managedObjectContext());
    expectFirstStartSettings(1);
    EXPECT_EQ(versions(), std::vector<std::string>{"1.0"});
    // The next launch does not try the seeding again.
    std::filesystem::remove_all(documents());
    // The store can open now and is empty, but "1.0" is already in the version list, so this
    // launch is no first start and seeds nothing.
    launch("1.0");
    EXPECT_TRUE(bookmarkNames().empty());
}

TEST_F(FirstStartTest, EveryLaunchLeavesOneReminderDue60DaysLater) {
    // Seconds since the previous launch: none, an hour and 59 days. The last is still short of 60
    // days, so the earlier reminder is not yet due when the new launch has to take its place.
    for (const double later : {0.0, 3600.0, 86'400.0 * 59}) {
        // The program was not running meanwhile: the clock moves on with no timer to fire.
        delegate.reset();
        driver.clock().advance(later);
        launch("1.0");
        // One, not one for each launch so far: a launch replaces the pending reminder instead of
        // adding to it.
        ASSERT_EQ(reminders->scheduled().size(), 1u);
        const platform::LocalNotification& reminder = reminders->scheduled()[0];
        // 60 days of 86,400 seconds are 5,184,000 seconds, counted from this launch and not from
        // the first.
        EXPECT_DOUBLE_EQ(reminder.fireDate, driver.now() + 5'184'000);
        EXPECT_EQ(reminder.alertBody, "Kestrix has great new coverage, why not check it out?");
        EXPECT_EQ(reminder.alertAction, "Show");
        EXPECT_EQ(reminder.soundName, "cabinbong.aiff");
        EXPECT_EQ(reminder.repeatInterval, platform::LocalNotification::Repeat::everyMonth);
        EXPECT_EQ(reminder.timeZone, platform::deviceTimeZone());
    }
}

TEST_F(FirstStartTest, TheFirstRunAsksWithIATACodesFromTheFirstRequestOn) {
    launch("1.0");
    // Counted after the launch has settled, so the loop below looks at the requests that becoming
    // active brings.
    const size_t before = transport->requestCount();
    delegate->didBecomeActive();
    driver.runUntilIdle();
    ASSERT_GT(transport->requestCount(), before);
    for (size_t i = before; i < transport->requestCount(); ++i) {
        const std::string url = transport->request(i).url();
        // Other requests carry no route type to check.
        if (url.find("planeUpdateFAA.php") == std::string::npos) continue;
        EXPECT_NE(url.find("routetype=IATA"), std::string::npos) << url;
    }
}

// A test's override comes before the environment variable, and the variable before the build's own
// version. An empty variable counts as none. This test has no fixture, so it clears the override
// and the variable itself at the end, as both would last into later tests.
TEST(BundleVersion, TheBuildsUnlessTheEnvironmentOrATestSaysOtherwise) {
    const std::string built(platform::Bundle::main().version);
    overrideBundleVersion(std::nullopt);
    // The environment the tests were started in may have set it.
    unsetenv("KESTRIX_BUNDLE_VERSION");
    EXPECT_EQ(bundleVersion(), built);
    setenv("KESTRIX_BUNDLE_VERSION", "", 1);
    EXPECT_EQ(bundleVersion(), built);
    setenv("KESTRIX_BUNDLE_VERSION", "2.0", 1);
    EXPECT_EQ(bundleVersion(), "2.0");
    overrideBundleVersion("3.0");
    EXPECT_EQ(bundleVersion(), "3.0");
    overrideBundleVersion(std::nullopt);
    unsetenv("KESTRIX_BUNDLE_VERSION");
}

}  // namespace

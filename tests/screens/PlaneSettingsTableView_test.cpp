// The settings screen as the user works it: its rows, each control's write-back and
// announcements, the help page, the logout and its notice, and the close button.

#include "screens/PlaneSettingsTableView.h"

#include <gtest/gtest.h>

#include "map/map_notifications.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/credential_file.h"
#include "platform/ui/finger.h"
#include "platform/ui/notice_panel.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch_control.h"
#include "screens/WebViewController.h"
#include "screens/ksFacebookManager.h"
#include "settings/ksSettingsManager.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/temp_folder.h"
#include "traffic/data_server.h"

namespace {

using platform::IndexPath;
using Setting = ksSettingsManager::Setting;

// Every setting's stored key, so that a test sees which ones a change wrote.
const std::vector<Setting> kAll = {
    Setting::ShowPlotLines,      Setting::MoveShips,    Setting::AutoRefresh, Setting::StoppedShips,
    Setting::UserLocation,       Setting::MeasureType,  Setting::MapType,     Setting::DisplayType,
    Setting::ICAOType,           Setting::ShowFlightNo, Setting::FollowPlane, Setting::IdleTimer,
    Setting::ShowVolcanoOverlay, Setting::HistLine,     Setting::PlaneColour, Setting::LocalTime,
    Setting::MERLTest,           Setting::FAAData};

// Presents a real settings screen in a window and works it by taps. Three things are then watched:
// the shared settings object, the stored defaults behind it, and the notifications posted on the
// way.
class SettingsScreenTest : public kxtest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* name :
             {PlaneSettingsTableView::kMapTypeNotification, kSettingsChangeNotification}) {
            // Both observers are registered with this fixture as their owner, which is what lets
            // TearDown remove them in one call. Delivery on the posting thread puts the entries
            // into posts in the order they were sent.
            platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, platform::NotificationCenter::Delivery::postingThread,
                [this](const platform::Notification& posted) {
                    // The pointer form of any_cast gives null for a notification without text,
                    // where the value form would throw. A map type change is thus recorded as
                    // "ksMapType 2", a plain change by its name alone.
                    const auto* text = std::any_cast<std::string>(&posted.userInfo);
                    posts.push_back(posted.name + (text ? " " + *text : ""));
                },
                this);
        }
        // The settings object is shared by the whole process, so the values the tests rely on are
        // set anew for each one.
        settings.setMoveShips(1);
        settings.setAutoRefresh(1);
        settings.setUserLocation(0);
        settings.setShowFlightNo(1);
        settings.setMapType(0);
        settings.setHistLine(0);
        // A marker under every key, to see which keys a change writes.
        for (const Setting setting : kAll)
            defaults().setInteger(ksSettingsManager::defaultsKey(setting), 77);
        // The screen comes up after the markers are in place, so a key that differs from 77 later
        // was written by the screen or by what the test did to it. The rows still show the values
        // set above, as the settings object does not reread the defaults.
        present(screen);
    }
    void TearDown() override {
        // The observers capture this fixture and must be gone before it is. Clearing the
        // credential store lets go of the one the logout test installs, whose file lies in a
        // temporary folder.
        platform::NotificationCenter::defaultCenter().removeObservers(this);
        platform::setCredentialStore(nullptr);
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    // The keys that no longer hold the marker.
    std::vector<std::string> written() const {
        // The keys come in the order of kAll, so a test that compares the list sorts it first. A
        // value of 77 written by the screen would go unnoticed.
        std::vector<std::string> keys;
        for (const Setting setting : kAll) {
            const auto key = ksSettingsManager::defaultsKey(setting);
            if (defaults().integerForKey(key) != 77) keys.emplace_back(key);
        }
        return keys;
    }
    platform::TableView& table() { return *screen->tableView(); }
    std::shared_ptr<platform::View> control(IndexPath indexPath) {
        // Layout has to be up to date before the table is asked for a cell. A row without a cell
        // gives null, which the callers catch with their own assertions.
        window->layoutIfNeeded();
        const auto cell = table().cellForRowAtIndexPath(indexPath);
        return cell ? cell->accessoryView() : nullptr;
    }
    platform::Point inWindow(const platform::View& view, platform::Point at) {
        // Takes a point in the view's own coordinates and shifts it by where the view's corner
        // lies in the window, which is the space the finger taps in.
        const auto frame = view.convertRectToView(view.bounds(), window.get());
        return {frame.minX() + at.x, frame.minY() + at.y};
    }
    void tap(platform::Point point) {
        finger.tap(point);
        // The loop is run dry after the tap, so a test can check the outcome on its next line.
        driver.runUntilIdle();
    }
    void flip(IndexPath indexPath) {
        const auto view = control(indexPath);
        // A failed assertion here leaves just this helper, not the test that called it.
        ASSERT_TRUE(std::dynamic_pointer_cast<platform::Switch>(view));
        tap(inWindow(*view, {10, 10}));
    }
    void pick(IndexPath indexPath, int segment) {
        const auto segments =
            std::dynamic_pointer_cast<platform::SegmentedControl>(control(indexPath));
        ASSERT_TRUE(segments);
        // The frame of a segment is relative to the control, so its centre still has to be moved
        // into the window.
        const auto frame = segments->segmentFrame(segment);
        tap(inWindow(*segments, {frame.midX(), frame.midY()}));
    }
    void selectRow(IndexPath indexPath) {
        window->layoutIfNeeded();
        const auto row = table().rectForRowAtIndexPath(indexPath);
        // The row's rectangle is in content coordinates, so the scroll offset comes off: a row
        // centred at 300 in a table scrolled by 100 is tapped 200 below the table's top. An x of
        // 40 stays near the left edge, away from the control at the other end.
        tap(inWindow(table(), {40, row.midY() - table().contentOffset().y}));
    }
    std::vector<std::shared_ptr<platform::NoticePanel>> notices() const {
        std::vector<std::shared_ptr<platform::NoticePanel>> panels;
        // Looks at the direct subviews of the screen's view, where the notice is put; one nested
        // deeper would not be found.
        for (const auto& view : screen->view()->subviews())
            if (auto panel = std::dynamic_pointer_cast<platform::NoticePanel>(view))
                panels.push_back(panel);
        return panels;
    }

    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
    // The locale lists French before English, which is what the help test expects to find in the
    // page's address.
    std::shared_ptr<PlaneSettingsTableView> screen = std::make_shared<PlaneSettingsTableView>(
        PlaneSettingsTableView::kLayoutName, platform::LocaleEnvironment{"fr:en", "", "", ""});
    // The window is used while the members are being built, so the base class must have created it
    // by then and not in its SetUp.
    platform::Finger finger{*window};
    std::vector<std::string> posts;
};

TEST_F(SettingsScreenTest, TheRowsShowTheStoresValuesAndTheFooterTheVersion) {
    ASSERT_EQ(table().numberOfSections(), 5);
    for (const auto& [section, rows] : {std::pair{0, 1}, {1, 3}, {2, 1}, {3, 1}, {4, 1}})
        EXPECT_EQ(table().numberOfRowsInSection(section), rows) << section;
    EXPECT_EQ(table().style(), platform::TableViewStyle::grouped);
    const auto& bundle = platform::Bundle::main();
    EXPECT_EQ(table().footerForSection(4),
              std::string(bundle.displayName) + " v" + std::string(bundle.version));
    EXPECT_EQ(screen->closeButton()->title(), "Close");

    const struct {
        IndexPath row;
        const char* title;
        int shown;  // a switch: 1 on; a segmented control: the selected segment
    } rows[] = {{{1, 0}, "Move Planes", 1},
                {{1, 1}, "Auto Refresh", 1},
                {{1, 2}, "Show User Location", 0},
                {{2, 0}, "Show on map", 1},
                {{3, 0}, "Map Type", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        window->layoutIfNeeded();
        EXPECT_EQ(table().cellForRowAtIndexPath(r.row)->textLabel().text(), r.title);
        const auto view = control(r.row);
        // The kind of control is found by casting: the three rows of section 1 hold switches,
        // sections 2 and 3 segmented controls. Section 0 and section 4 are plain rows and are
        // checked by title below.
        if (auto on = std::dynamic_pointer_cast<platform::Switch>(view)) {
            EXPECT_EQ(on->isOn(), r.shown == 1);
        } else {
            const auto segments = std::dynamic_pointer_cast<platform::SegmentedControl>(view);
            ASSERT_TRUE(segments);
            EXPECT_EQ(segments->selectedSegmentIndex(), r.shown);
        }
    }
    window->layoutIfNeeded();
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 0})->textLabel().text(), "Open Help");
    EXPECT_EQ(table().cellForRowAtIndexPath({4, 0})->textLabel().text(), "Facebook Logout");
}

TEST_F(SettingsScreenTest, EachControlWritesItsSectionsKeysAndAnnouncesTheChange) {
    // One flipped switch writes all eleven keys of its section, and the other seven of the
    // eighteen in kAll must keep the marker. Key and setting names do not always match:
    // StoppedShips is stored as "kShowStoppedShips".
    const std::vector<std::string> moving{"kShowPlotLines",      "kMoveShips",   "kAutoRefresh",
                                          "kUserLocation",       "kFollowPlane", "kIdleTimer",
                                          "kShowVolcanoOverlay", "kHistLine",    "kLocalTime",
                                          "kShowStoppedShips",   "kFAAData"};
    // "Move Planes" off.
    flip({1, 0});
    EXPECT_EQ(settings.MoveShips(), 0);
    // This setting is stored as it is, off being 0, unlike the two inverted ones that follow.
    EXPECT_EQ(defaults().integerForKey("kMoveShips"), 0);
    // The other settings of the section are written back from the store, in stored form.
    EXPECT_EQ(defaults().integerForKey("kAutoRefresh"), 0);  // on, stored inverted
    EXPECT_EQ(defaults().integerForKey("kHistLine"), 1);     // off, stored inverted
    auto keys = written();
    std::sort(keys.begin(), keys.end());
    auto expected = moving;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(defaults().integerForKey("kMERLBETA"), 77) << "MERLTest is never written";
    // Eleven keys are written, yet the change is announced once.
    EXPECT_EQ(posts, std::vector<std::string>{kSettingsChangeNotification});

    // "Auto Refresh" off: stored as 1.
    flip({1, 1});
    EXPECT_EQ(settings.AutoRefresh(), 0);
    EXPECT_EQ(defaults().integerForKey("kAutoRefresh"), 1);

    // "HiViz": the show section's two keys.
    posts.clear();
    pick({2, 0}, 2);
    EXPECT_EQ(settings.ShowFlightNo(), 2);
    EXPECT_EQ(defaults().integerForKey("kShowFlightNo"), 2);
    // SetUp gives this setting no value of its own, so the stored number is compared with what the
    // settings object holds; it just must not be the marker any more.
    EXPECT_EQ(defaults().integerForKey("kDisplayType"), settings.DisplayType());
    EXPECT_EQ(posts, std::vector<std::string>{kSettingsChangeNotification});

    // "Hybrid": "ksMapType" with the text 2, then the change.
    posts.clear();
    pick({3, 0}, 2);
    EXPECT_EQ(settings.MapType(), 2);
    EXPECT_EQ(defaults().integerForKey("kMapType"), 2);
    EXPECT_EQ(defaults().integerForKey("kPlaneColour"), settings.PlaneColour());
    EXPECT_EQ(posts, (std::vector<std::string>{"ksMapType 2", kSettingsChangeNotification}));

    // The values reached the file, and a new screen shows them.
    platform::UserDefaults reread(defaults().file());
    EXPECT_EQ(reread.integerForKey("kMapType"), 2);
    EXPECT_EQ(reread.integerForKey("kMoveShips"), 0);
}

TEST_F(SettingsScreenTest, SelectingARowOutsideItsControlOnlyDeselectsIt) {
    // The tap lands on the row and misses the switch, so neither the setting, the keys nor the
    // posts may change.
    selectRow({1, 0});
    EXPECT_FALSE(table().indexPathForSelectedRow());
    EXPECT_EQ(settings.MoveShips(), 1);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(SettingsScreenTest, OpenHelpShowsTheHelpPageInTheUsersFirstLanguage) {
    selectRow({0, 0});
    const auto help =
        std::dynamic_pointer_cast<WebViewController>(screen->presentedViewController());
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isHelp());
    // The language is the first entry of "fr:en", and the page lives on the data server, whose
    // address is asked for here and not spelled out.
    EXPECT_EQ(help->urlString(), dataServerBaseAddress() + "/APPAPI/help/helpnav.asp?lang=fr");
    EXPECT_FALSE(table().indexPathForSelectedRow());
}

TEST_F(SettingsScreenTest, LogoutRemovesTheStoredLoginAndShowsTheNoticeForTwoSeconds) {
    kxtest::TempFolder folder;
    auto store = std::make_shared<platform::CredentialFile>(folder / "credentials.json");
    // The store is swapped in after the screen has been presented but before the row is tapped, so
    // the logout must work on the store current at that moment.
    platform::setCredentialStore(store);
    store->save(ksFacebookManager::kAccessTokenKey, "T0KEN");
    store->save(ksFacebookManager::kExpirationDateKey, "1800000000");

    selectRow({4, 0});
    EXPECT_EQ(store->find(ksFacebookManager::kAccessTokenKey), std::nullopt);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->type(), platform::NoticeType::info);
    EXPECT_EQ(notices()[0]->title(), "Success!");
    EXPECT_EQ(notices()[0]->subtitle(), "Successfully logged out of Facebook");
    // Still there at 1.9 seconds, gone at 1.9 + 0.1 = 2.0.
    driver.advance(1.9);
    EXPECT_EQ(notices().size(), 1u);
    driver.advance(0.1);
    EXPECT_TRUE(notices().empty());
}

TEST_F(SettingsScreenTest, TheCloseButtonDismissesAndTheGoneScreenHearsNoLogout) {
    // Counted while the screen is alive, so its own observer is included; the last check expects
    // exactly one fewer.
    const auto observers = platform::NotificationCenter::defaultCenter().observerCount(
        ksFacebookManager::kLogoutNotification);
    std::weak_ptr<PlaneSettingsTableView> gone = screen;
    screen->closePress();
    // Gives the dismissal time to finish, after which the presenter no longer holds the screen.
    driver.advance(1.0);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // The fixture's pointer is the last one expected. Were the observer or the presenter still
    // holding the screen, the weak pointer would not expire.
    screen.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(
                  ksFacebookManager::kLogoutNotification),
              observers - 1);
}

}  // namespace

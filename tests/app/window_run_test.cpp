// The whole program in a real desktop window (Xvfb in the test run), driven by made-up mouse and
// keyboard events through the window system's own event queue, against the sample server: the
// maker's message page comes up over the map and is closed, a bookmark is added by name, and
// choosing it on the bookmarks screen brings the map back to its region; an aircraft is shared
// to the photo album and "Move Planes" switched off on the settings screen. Skipped where there
// is no display.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/AppDelegate.h"
#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/application_main.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/sdl_screen.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/window.h"
#include "platform/ui/window_fit.h"
#include "screens/PlaneSettingsTableView.h"
#include "screens/QuillaneUpdates.h"
#include "screens/WebViewController.h"
#include "screens/favouritesViewController.h"
#include "screens/screen_layouts.h"
#include "settings/ksSettingsManager.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"
#include "tools/sample-server/sample_server.h"
#include "traffic/QUILPlane.h"
#include "traffic/data_server.h"

namespace {

using platform::Point;

// The user at the desktop window: the mouse and the keyboard as the window system delivers
// them, and the frames going by on the manual clock.
class DesktopUser {
public:
    explicit DesktopUser(kxtest::LoopDriver& driver) : driver_(driver) {}

    // Lets the program run `seconds` on its clock, a frame at a time.
    void wait(double seconds) {
        for (double waited = 0; waited < seconds; waited += platform::SdlScreen::kFrameInterval)
            driver_.advance(platform::SdlScreen::kFrameInterval);
    }
    // Lets the program run until `done`, a frame at a time on its clock and a few milliseconds
    // of real time for what comes over the network; false when `realSeconds` pass first.
    bool waitFor(const std::function<bool()>& done, double realSeconds = 20) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            driver_.advance(platform::SdlScreen::kFrameInterval);
            driver_.runUntil(done, 0.005);
        }
        wait(0.1);
        return true;
    }
    void click(Point point) {
        press(point);
        release(point);
        wait(0.1);
    }
    void drag(Point from, Point to) {
        press(from);
        constexpr int kSteps = 10;
        for (int step = 1; step <= kSteps; ++step) {
            const double f = static_cast<double>(step) / kSteps;
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            const auto [x, y] = pixel({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
            SDL_PushEvent(&event);
            wait(platform::SdlScreen::kFrameInterval);
        }
        release(to);
        wait(0.1);
    }
    void type(const std::string& text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
        SDL_PushEvent(&event);
        wait(0.1);
    }
    void pressKey(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        wait(0.1);
    }
    void closeWindow() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

private:
    void press(Point point) { button(SDL_MOUSEBUTTONDOWN, point); }
    void release(Point point) { button(SDL_MOUSEBUTTONUP, point); }
    void button(Uint32 type, Point point) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        const auto [x, y] = pixel(point);
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
        wait(platform::SdlScreen::kFrameInterval);
    }
    // The desktop window's pixel that shows a point of the phone's screen.
    std::pair<int, int> pixel(Point point) const {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(1), &width, &height);
        const platform::Rect shown = platform::fittedRect(
            platform::Screen::kSize, {static_cast<double>(width), static_cast<double>(height)});
        return {static_cast<int>(shown.minX() + point.x * shown.width() / 320),
                static_cast<int>(shown.minY() + point.y * shown.height() / 480)};
    }

    kxtest::LoopDriver& driver_;
};

Point centreOf(const platform::View& view) {
    return view.convertPointToView(view.bounds().center(), nullptr);
}

Point centreOf(const platform::Toolbar& toolbar, const platform::BarButtonItem& item) {
    return centreOf(*toolbar.buttonForItem(&item));
}

// The button showing a bar button item in any toolbar of a view tree.
const platform::Button* buttonShowing(const platform::View& root,
                                      const platform::BarButtonItem& item) {
    if (const auto* toolbar = dynamic_cast<const platform::Toolbar*>(&root)) {
        if (const auto* button = toolbar->buttonForItem(&item)) return button;
    }
    for (const auto& subview : root.subviews()) {
        if (const auto* button = buttonShowing(*subview, item)) return button;
    }
    return nullptr;
}

// The alert's button titled `title`.
const platform::Button* alertButton(const platform::AlertView& alert, const std::string& title) {
    for (const auto& view : alert.subviews()) {
        const auto* button = dynamic_cast<const platform::Button*>(view.get());
        if (button && button->title() == title) return button;
    }
    return nullptr;
}

std::shared_ptr<mapViewController> mapScreen() {
    const auto window = platform::Application::sharedApplication().keyWindow();
    return window ? std::dynamic_pointer_cast<mapViewController>(window->rootViewController())
                  : nullptr;
}

class WindowRunTest : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display to open a window on";
        ASSERT_EQ(server.start(), std::nullopt);
        previousServer = dataServerBaseAddress();
        setDataServerBaseAddress(server.baseAddress());
        platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
        registerMapScreenLayout();
        registerScreenLayouts();
        auto& defaults = platform::UserDefaults::standard();
        // A home that has seen message 14, and that opens on London.
        defaults.setInteger(QuillaneUpdates::kLastMessageKey, 14);
        defaults.setBool(ksSettingsManager::kHomeLocationKey, true);
        defaults.setFloat(ksSettingsManager::kHomeLatKey, 51.5f);
        defaults.setFloat(ksSettingsManager::kHomeLonKey, -0.1f);
        defaults.setFloat(ksSettingsManager::kHomeLatSpanKey, 1.0f);
        defaults.setFloat(ksSettingsManager::kHomeLonSpanKey, 1.0f);
    }
    void TearDown() override {
        if (previousServer) setDataServerBaseAddress(*previousServer);
    }

    // Runs the program in a desktop window, where the user does `actions` and then closes the
    // window, which ends the program; skips the test where no window opens on the display.
    void runInWindow(const std::function<void(DesktopUser&)>& actions) {
        kxtest::LoopDriver driver;
        DesktopUser user(driver);
        bool windowOpened = false;
        const auto script = [&](const std::function<bool()>& finished) {
            windowOpened = SDL_GetWindowFromID(1) != nullptr;
            if (windowOpened) actions(user);
            user.closeWindow();
            for (int frame = 0; frame < 600 && !finished(); ++frame)
                user.wait(platform::SdlScreen::kFrameInterval);
        };
        const int exitCode = platform::applicationMain(
            {}, [] { return std::make_unique<AppDelegate>(); }, script);
        EXPECT_EQ(exitCode, 0);
        if (!windowOpened) GTEST_SKIP() << "no desktop window opened on this display";
    }

    sample::SampleServer server{{.port = 0, .aircraft = 400, .message = {.number = 15}}};
    std::optional<std::string> previousServer;
    kxtest::FixedRoutes routes{kxtest::FixedRoutes::Network::reachable};
};

TEST_F(WindowRunTest, TheMessagePageThenABookmarkAddedByNameAndChosenAgain) {
    runInWindow([&](DesktopUser& user) {
        const auto screen = mapScreen();
        ASSERT_TRUE(screen);

        // The maker's message page comes over the map; it is closed once it has loaded.
        const auto page = [&] {
            return std::dynamic_pointer_cast<WebViewController>(screen->presentedViewController());
        };
        ASSERT_TRUE(user.waitFor([&] { return page() != nullptr; }));
        EXPECT_EQ(page()->urlString(), server.baseAddress() + "/appmsg/news.html");
        ASSERT_TRUE(user.waitFor([&] { return page()->closeButton()->isEnabled(); }));
        const auto shownPage = page();
        const auto* close = buttonShowing(*shownPage->view(), *shownPage->closeButton());
        ASSERT_TRUE(close);
        user.click(centreOf(*close));
        ASSERT_TRUE(user.waitFor([&] { return screen->presentedViewController() == nullptr; }));

        // A bookmark of the region in view, by name, a typing slip mended.
        user.click(centreOf(*screen->topToolbar(), *screen->moreButton()));
        user.wait(mapViewController::kSlideDuration + 0.1);
        user.click(centreOf(*screen->extraToolbar(), *screen->extraToolbar()->items()[0]));
        const auto alert = platform::AlertLog::shared().frontmost();
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->title(), "Location Bookmark");
        user.type("Heathrox");
        user.pressKey(SDLK_BACKSPACE);
        user.type("w");
        const platform::CoordinateRegion bookmarked = screen->mapView()->region();
        user.click(centreOf(*alertButton(*alert, "OK")));
        EXPECT_FALSE(alert->isVisible());

        // Elsewhere, then back by the bookmarks screen.
        user.drag({160, 300}, {40, 150});
        const platform::Coordinate moved = screen->mapView()->centerCoordinate();
        EXPECT_GT(std::abs(moved.longitude - bookmarked.center.longitude), 0.1);
        user.click(centreOf(*screen->topToolbar(), *screen->topToolbar()->items()[3]));
        user.wait(0.4);  // the bookmarks screen dissolves in
        const auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(
            screen->presentedViewController());
        ASSERT_TRUE(navigation);
        const auto favourites =
            std::dynamic_pointer_cast<favouritesViewController>(navigation->topViewController());
        auto& table = *favourites->eventTableView();
        std::optional<int> heathrow;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            if ((*favourites->eventsArray())[static_cast<size_t>(row)].name() == "Heathrow")
                heathrow = row;
        }
        ASSERT_TRUE(heathrow) << "stored under the name as typed";
        const platform::Rect row = table.rectForRowAtIndexPath({0, *heathrow});
        user.click(table.convertPointToView({100, row.midY()}, nullptr));
        ASSERT_TRUE(user.waitFor([&] { return screen->presentedViewController() == nullptr; }));
        const platform::CoordinateRegion shown = screen->mapView()->region();
        EXPECT_NEAR(shown.center.latitude, bookmarked.center.latitude, 1e-6);
        EXPECT_NEAR(shown.center.longitude, bookmarked.center.longitude, 1e-6);
        EXPECT_NEAR(shown.span.longitudeDelta, bookmarked.span.longitudeDelta,
                    bookmarked.span.longitudeDelta / 100);
    });
}

// The button of a view tree titled `title`.
const platform::Button* buttonTitled(const platform::View& root, const std::string& title) {
    for (const auto& view : root.subviews()) {
        const auto* button = dynamic_cast<const platform::Button*>(view.get());
        if (button && button->title() == title) return button;
    }
    return nullptr;
}

// A marker of an aircraft well inside the map, clear of the toolbars and the banner.
std::shared_ptr<platform::AnnotationView> markerInView(mapViewController& screen) {
    auto& map = *screen.mapView();
    for (const auto& annotation : map.annotations()) {
        auto view = map.viewForAnnotation(*annotation);
        if (!view || !std::dynamic_pointer_cast<QUILPlane>(annotation)) continue;
        const Point centre = centreOf(*view);
        if (centre.x > 40 && centre.x < 280 && centre.y > 120 && centre.y < 330) return view;
    }
    return nullptr;
}

std::size_t picturesSaved() {
    std::error_code ignored;
    const auto folder = platform::Folders::forProcess().pictures;
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder, ignored),
                      std::filesystem::directory_iterator()));
}

TEST_F(WindowRunTest, AnAircraftSavedToTheAlbumThenMovePlanesSwitchedOff) {
    // The message has been seen: nothing comes over the map, which opens on all of Europe.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(QuillaneUpdates::kLastMessageKey, 15);
    defaults.setFloat(ksSettingsManager::kHomeLatKey, 45.0f);
    defaults.setFloat(ksSettingsManager::kHomeLonKey, 10.0f);
    defaults.setFloat(ksSettingsManager::kHomeLatSpanKey, 60.0f);
    defaults.setFloat(ksSettingsManager::kHomeLonSpanKey, 60.0f);
    ksSettingsManager::sharedInstance().setMoveShips(1);
    const std::size_t picturesBefore = picturesSaved();
    runInWindow([&](DesktopUser& user) {
        const auto screen = mapScreen();
        ASSERT_TRUE(screen);

        // An aircraft selected, its callout's detail button, and the album.
        ASSERT_TRUE(user.waitFor([&] { return markerInView(*screen) != nullptr; }));
        user.click(centreOf(*markerInView(*screen)));
        ASSERT_TRUE(user.waitFor([&] { return screen->mapView()->calloutView() != nullptr; }));
        user.click(centreOf(*screen->mapView()->calloutView()->accessory()));
        const auto sheet = platform::ActionSheet::shown();
        ASSERT_TRUE(sheet);
        const auto* album = buttonTitled(*sheet, "Save to Photo Album");
        ASSERT_TRUE(album);
        user.click(centreOf(*album));
        EXPECT_FALSE(platform::ActionSheet::shown());
        EXPECT_EQ(picturesSaved(), picturesBefore + 1);

        // The settings screen, and "Move Planes" off.
        user.click(centreOf(*screen->topToolbar(), *screen->topToolbar()->items()[0]));
        user.wait(0.4);  // the settings screen dissolves in
        const auto settings =
            std::dynamic_pointer_cast<PlaneSettingsTableView>(screen->presentedViewController());
        ASSERT_TRUE(settings);
        const auto cell = settings->tableView()->cellForRowAtIndexPath({1, 0});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(std::dynamic_pointer_cast<platform::Switch>(cell->accessoryView()));
        user.click(centreOf(*cell->accessoryView()));
        EXPECT_EQ(ksSettingsManager::sharedInstance().MoveShips(), 0);
        EXPECT_EQ(platform::UserDefaults(platform::UserDefaults::standard().file())
                      .integerForKey("kMoveShips"),
                  0);
        const auto* close = buttonShowing(*settings->view(), *settings->closeButton());
        ASSERT_TRUE(close);
        user.click(centreOf(*close));
        ASSERT_TRUE(user.waitFor([&] { return screen->presentedViewController() == nullptr; }));
    });
}

}  // namespace

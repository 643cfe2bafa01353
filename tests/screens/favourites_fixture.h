#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/user_defaults.h"
#include "platform/graphics/image_catalog.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/persistent_store_coordinator.h"
#include "platform/ui/navigation_controller.h"
#include "screens/Event.h"
#include "screens/FavoritesViewDelegate.h"
#include "screens/favouritesViewController.h"
#include "screens/screen_layouts.h"
#include "settings/ksSettingsManager.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"

namespace kxtest {

struct Bookmark {
    std::string name;
    double lat, lon, latspan, lonspan;
};

// The four bookmarks of the first start, in the order the first start stores them.
inline const std::vector<Bookmark> kFirstStartBookmarks = {
    {"Amsterdam, Netherlands", 52.25, 4.75, 0.7, 0.88},
    {"London, UK", 51.47, -0.43, 0.71, 0.88},
    {"Los Angeles, USA", 34.01, -118.52, 7.59, 7.03},
    {"Melbourne, Australia", -38.109, 144.822, 7.18, 7.03},
};

// The map screen's part: the screen that presents the bookmarks and hears which was chosen,
// noting whether the bookmarks were still presented when it heard.
class ZoomRecorder : public platform::ViewController, public FavoritesViewDelegate {
public:
    void zoomMap(const Event& event) override {
        zoomed.push_back(event);
        stillPresenting.push_back(presentedViewController() != nullptr);
    }
    std::vector<Event> zoomed;
    std::vector<bool> stillPresenting;
};

// The bookmarks screen presented over a stand-in for the map screen in a visible window, as the
// map screen presents it: in a navigation controller, cross-dissolving, with the bookmark
// context of a store in a fresh folder. The home location's keys start absent.
class FavouritesTest : public UiTest {
protected:
    FavouritesTest() {
        platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
        registerScreenLayouts();
        for (const auto key : {ksSettingsManager::kHomeLocationKey, ksSettingsManager::kHomeLatKey,
                               ksSettingsManager::kHomeLonKey, ksSettingsManager::kHomeLatSpanKey,
                               ksSettingsManager::kHomeLonSpanKey}) {
            defaults().remove(key);
        }
        auto opened = platform::PersistentStoreCoordinator::open(bookmarkObjectModel(), storeFile);
        context = std::make_shared<platform::ManagedObjectContext>(std::get<0>(opened));
        window->setRootViewController(map);
        showWindow();
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    void store(const std::vector<Bookmark>& bookmarks) {
        for (const Bookmark& b : bookmarks) {
            auto event = *Event::insertInto(*context);
            event.setName(b.name);
            event.setLat(b.lat);
            event.setLon(b.lon);
            event.setLatspan(b.latspan);
            event.setLonspan(b.lonspan);
        }
        ASSERT_FALSE(context->save());
    }

    // Opens the bookmarks screen as the map screen's bookmarks button does.
    void open(std::shared_ptr<platform::ManagedObjectContext> withContext) {
        favourites = std::make_shared<favouritesViewController>();
        favourites->setManagedObjectContext(std::move(withContext));
        favourites->setDelegate(map);
        navigation = platform::NavigationController::withRootViewController(favourites);
        navigation->setModalTransitionStyle(platform::ModalTransitionStyle::crossDissolve);
        map->presentViewController(navigation, true);
        settle();
    }
    // Lets a change of screen settle: the cross-dissolve takes 0.35 s.
    void settle() { driver.advance(0.4); }
    void open() { open(context); }

    platform::TableView& table() const { return *favourites->eventTableView(); }
    // Where a row's middle, or its home button, stands on screen now.
    platform::Point rowCentre(int row, double x = 120) const {
        const platform::Rect rect = table().rectForRowAtIndexPath({0, row});
        return table().convertPointToView({x, rect.midY()}, nullptr);
    }
    platform::Point homeButtonCentre(int row) const {
        const auto cell = table().cellForRowAtIndexPath({0, row});
        const auto& button = *cell->accessoryView();
        return button.convertPointToView(button.bounds().center(), nullptr);
    }
    platform::Point centreOf(const platform::BarButtonItem& item) const {
        const auto* button = navigation->navigationBar()->buttonForItem(&item);
        return button->convertPointToView(button->bounds().center(), nullptr);
    }
    // The main and detail texts of the rows in sight, top to bottom.
    std::vector<std::pair<std::string, std::string>> rowsInSight() const {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& cell : table().visibleCells())
            rows.emplace_back(cell->textLabel().text(), cell->detailTextLabel()->text());
        return rows;
    }

    TempFolder folder;
    const std::filesystem::path storeFile = folder / "Documents" / "locationDB.sqlite";
    std::shared_ptr<platform::ManagedObjectContext> context;
    std::shared_ptr<ZoomRecorder> map = std::make_shared<ZoomRecorder>();
    std::shared_ptr<favouritesViewController> favourites;
    std::shared_ptr<platform::NavigationController> navigation;
};

}  // namespace kxtest

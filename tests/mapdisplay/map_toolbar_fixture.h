#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/image_catalog.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/persistent_store_coordinator.h"
#include "platform/ui/alert_log.h"
#include "platform/ui/button.h"
#include "platform/ui/finger.h"
#include "platform/ui/headless_screen.h"
#include "screens/Event.h"
#include "screens/screen_layouts.h"
#include "tests/mapdisplay/map_screen_fixture.h"
#include "tests/support/temp_folder.h"
#include "traffic/ksLiveDataManager.h"

namespace kxtest {

// The map screen shown as the start-up shows it, with the screens it opens and a bookmark store
// in a fresh folder; a finger on its window, the alert log empty. The live data's timers stop
// at the end.
class MapToolbarTest : public testing::Test {
protected:
    MapToolbarTest() {
        registerScreenLayouts();
        platform::AlertLog::shared().clear();
        auto opened = platform::PersistentStoreCoordinator::open(
            bookmarkObjectModel(), folder / "Documents" / "locationDB.sqlite");
        context = std::make_shared<platform::ManagedObjectContext>(std::get<0>(opened));
        fixture.screen->setManagedObjectContext(context);
    }
    ~MapToolbarTest() override {
        ksLiveDataManager::sharedInstance().stopTimer();
        platform::AlertLog::shared().clear();
    }

    mapViewController& screen() { return *fixture.screen; }
    // Lets the program run until a change of screen has settled: the cross-dissolve of the
    // bookmarks screen takes 0.35 s.
    void settle() { fixture.driver.advance(0.4); }

    // Taps a toolbar's item where its button stands on screen now.
    void tap(const platform::Toolbar& toolbar, const platform::BarButtonItem& item) {
        const platform::Button* button = toolbar.buttonForItem(&item);
        ASSERT_TRUE(button);
        finger.tap(button->convertPointToView(button->bounds().center(), nullptr));
    }
    const platform::BarButtonItem& topItem(size_t index) {
        return *screen().topToolbar()->items().at(index);
    }
    std::vector<Event> storedBookmarks() {
        std::vector<Event> events;
        auto fetched = context->executeFetchRequest({kEventEntity, {{"name", true}}});
        for (auto& object : std::get<0>(fetched))
            events.emplace_back(std::move(object));
        return events;
    }
    static bool sameImage(const std::optional<platform::Image>& shown, const char* name) {
        const auto expected = platform::ImageCatalog::shared().imageNamed(name);
        return shown && expected && shown->pixels() == expected->pixels();
    }

    TempFolder folder;
    MapScreenFixture fixture;
    std::shared_ptr<platform::ManagedObjectContext> context;
    platform::Finger finger{*fixture.window};
};

}  // namespace kxtest

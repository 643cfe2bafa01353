// Adding bookmarks from the map and choosing them on the bookmarks screen, on the manual clock,
// as the user goes through it.

#include <gtest/gtest.h>

#include "map/mapViewController.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_field.h"
#include "screens/favouritesViewController.h"
#include "tests/mapdisplay/map_toolbar_fixture.h"

namespace {

using platform::AlertLog;
using platform::AlertView;
using platform::CoordinateRegion;

class MapBookmarkTest : public kxtest::MapToolbarTest {
protected:
    void SetUp() override {
        fixture.show();
        screen().mapView()->setRegion(kLondon, false);
        settle();
    }
    // Slides the extra toolbar in unless it is shown, taps its Add button, and answers the
    // naming alert.
    std::shared_ptr<AlertView> tapAdd() {
        if (screen().extraToolbar()->tag() == 0) {
            screen().morePress();
            fixture.driver.advance(mapViewController::kSlideDuration + 0.05);
        }
        tap(*screen().extraToolbar(), *screen().extraToolbar()->items()[0]);
        settle();
        return AlertLog::shared().frontmost();
    }

    static constexpr CoordinateRegion kLondon{{51.5, -0.1}, {2.0, 2.0}};
};

TEST_F(MapBookmarkTest, TheAddButtonAsksForANameInAnAlert) {
    const auto alert = tapAdd();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Location Bookmark");
    EXPECT_EQ(alert->message(), "Name this location");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->tag(), mapViewController::kBookmarkAlertTag);
    EXPECT_EQ(alert->tag(), 98);
    EXPECT_EQ(alert->alertViewStyle(), AlertView::Style::plainTextInput);
    EXPECT_EQ(fixture.window->firstResponder(), alert->textField().get()) << "ready to type";
}

// What is typed, and the button that ends the alert: OK stores a bookmark named as typed
// (whatever it holds, nothing at all included), Cancel stores none.
TEST_F(MapBookmarkTest, OKStoresTheRegionInViewUnderTheNameTyped) {
    struct Case {
        const char* typed;
        int button;
        bool stored;
    };
    const Case cases[] = {
        {"Heathrow", 1, true}, {"Heathrow", 0, false},
        {"", 1, true},         {"  %@ 'quoted'; DROP TABLE Event; --", 1, true},
        {"Zürich", 1, true},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto alert = tapAdd();
        ASSERT_TRUE(alert);
        fixture.window->insertText(c.typed);
        // The map moves on while the alert waits; the bookmark is of the region at OK.
        screen().mapView()->setCenterCoordinate({48.8 + static_cast<double>(expected), 2.3}, false);
        fixture.driver.advance(2.0);
        const CoordinateRegion atAnswer = screen().mapView()->region();
        alert->clickButtonAtIndex(c.button);
        settle();
        const auto stored = storedBookmarks();
        if (c.stored) ++expected;
        ASSERT_EQ(stored.size(), expected);
        if (!c.stored) continue;
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](const Event& e) { return e.name() == c.typed; });
        ASSERT_NE(found, stored.end());
        EXPECT_EQ(found->lat(), atAnswer.center.latitude);
        EXPECT_EQ(found->lon(), atAnswer.center.longitude);
        EXPECT_EQ(found->latspan(), atAnswer.span.latitudeDelta);
        EXPECT_EQ(found->lonspan(), atAnswer.span.longitudeDelta);
        EXPECT_FALSE(context->hasChanges()) << "saved at once";
    }
}

TEST_F(MapBookmarkTest, OnlyTheNamingAlertsOKAddsABookmark) {
    struct Case {
        int tag;
        int button;
    };
    for (const Case c : {Case{98, 0}, Case{99, 1}, Case{0, 1}, Case{97, 1}}) {
        AlertView other("Other", "", {}, "Cancel", {"OK"});
        other.setTag(c.tag);
        other.setTextFieldText("Not a bookmark");
        screen().alertView(other, c.button);
    }
    EXPECT_TRUE(storedBookmarks().empty());
}

TEST_F(MapBookmarkTest, WithoutABookmarkStoreNothingIsStored) {
    screen().setManagedObjectContext(nullptr);
    const auto alert = tapAdd();
    fixture.window->insertText("Nowhere");
    alert->clickButtonAtIndex(1);
    settle();
    screen().setManagedObjectContext(context);
    EXPECT_TRUE(storedBookmarks().empty());
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(MapBookmarkTest, TheBookmarksButtonOpensTheListAndTheChosenOneIsShown) {
    screen().addEventWithString("Paris");
    const auto paris = screen().mapView()->region();
    screen().mapView()->setRegion({{51.5, -0.1}, {0.2, 0.3}}, false);
    screen().addEventWithString("London");
    screen().mapView()->setRegion({{-33.9, 151.2}, {5, 5}}, false);
    settle();

    tap(*screen().topToolbar(), topItem(3));
    settle();
    const auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(
        screen().presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalTransitionStyle(), platform::ModalTransitionStyle::crossDissolve);
    const auto favourites =
        std::dynamic_pointer_cast<favouritesViewController>(navigation->topViewController());
    ASSERT_TRUE(favourites);
    EXPECT_EQ(favourites->managedObjectContext(), context);
    EXPECT_FALSE(screen().isVisible()) << "covered";

    // The rows: London, then Paris. Choosing London shows its region, fitted to the map.
    auto& table = *favourites->eventTableView();
    const platform::Rect row = table.rectForRowAtIndexPath({0, 0});
    finger.tap(table.convertPointToView({100, row.midY()}, nullptr));
    settle();
    EXPECT_EQ(screen().presentedViewController(), nullptr);
    EXPECT_TRUE(screen().isVisible()) << "shown again";
    const CoordinateRegion shown = screen().mapView()->region();
    EXPECT_NEAR(shown.center.latitude, 51.5, 1e-6);
    EXPECT_NEAR(shown.center.longitude, -0.1, 1e-6);
    EXPECT_GE(shown.span.latitudeDelta, 0.2 - 1e-9);
    EXPECT_GE(shown.span.longitudeDelta, 0.3 - 1e-9);
    // As the map shows that region when it is told it directly (to its last pixel).
    screen().mapView()->setRegion(paris, false);
    screen().mapView()->setRegion({{51.5, -0.1}, {0.2, 0.3}}, false);
    const CoordinateRegion direct = screen().mapView()->region();
    EXPECT_NEAR(shown.span.latitudeDelta, direct.span.latitudeDelta, 0.3 / 320);
    EXPECT_NEAR(shown.span.longitudeDelta, direct.span.longitudeDelta, 0.3 / 320);

    // Paris, stored from the map, comes back around the centre it was stored with.
    screen().zoomMap(storedBookmarks()[1]);
    EXPECT_NEAR(screen().mapView()->region().center.latitude, paris.center.latitude, 1e-9);
    EXPECT_NEAR(screen().mapView()->region().center.longitude, paris.center.longitude, 1e-9);
}

TEST_F(MapBookmarkTest, CloseVCDismissesTheScreenShownOverTheMap) {
    screen().favPress();
    settle();
    ASSERT_TRUE(screen().presentedViewController());
    screen().closeVC();
    settle();
    EXPECT_EQ(screen().presentedViewController(), nullptr);
    screen().closeVC();  // with nothing over the map, nothing happens
    settle();
    EXPECT_TRUE(screen().isVisible());
}

}  // namespace

/*
 * Runs the bookmarks screen over a real store file and the standard user defaults, and checks what
 * the rows show and what choosing, deleting and the home buttons do. A test usually fills the
 * store first and then opens the screen, which reads the bookmarks sorted by name, so row numbers
 * follow the alphabet and not the order of storing. Taps go to points worked out from the table as
 * it stands at that moment, so animations must have settled before the next one. Results are read
 * from the screen, from the recorder standing in for the map, from the defaults and from the store
 * file.
 */
#include "screens/favouritesViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/foundation/log.h"
#include "platform/ui/notice_panel.h"
#include "platform/ui/table_view_editing_controls.h"
#include "tests/screens/favourites_fixture.h"

namespace {

using kxtest::Bookmark;
using kxtest::kFirstStartBookmarks;
using platform::IndexPath;
using platform::NoticePanel;
using Rows = std::vector<std::pair<std::string, std::string>>;

class FavouritesScreenTest : public kxtest::FavouritesTest {
protected:
    // The notice panels on the bookmarks screen now, oldest first.
    std::vector<std::shared_ptr<NoticePanel>> notices() const {
        std::vector<std::shared_ptr<NoticePanel>> shown;
        // Later subviews lie on top of earlier ones, so going through them in order gives the
        // oldest panel first. The cast leaves out the table and other views.
        for (const auto& view : favourites->view()->subviews()) {
            if (auto panel = std::dynamic_pointer_cast<NoticePanel>(view)) shown.push_back(panel);
        }
        return shown;
    }
    // Reads the names back through a second coordinator and context on the same file. Changes that
    // the screen's own context has not saved are therefore missing here, which makes this a check
    // of saving and not just of deleting. The names come sorted, each followed by a semicolon.
    std::string storedNames() const {
        auto reopened =
            platform::PersistentStoreCoordinator::open(bookmarkObjectModel(), storeFile);
        platform::ManagedObjectContext fresh(std::get<0>(reopened));
        std::string names;
        auto fetched = fresh.executeFetchRequest({kEventEntity, {{"name", true}}});
        for (const auto& object : std::get<0>(fetched))
            names += Event(object).name() + ";";
        return names;
    }
    // Deletes a row in editing mode as the user does, and waits for the rows to settle.
    void deleteRow(int row) {
        // The list must already be in editing mode. The first tap hits the middle of the delete
        // control, which starts 6 points from the left edge; that brings up the confirmation
        // button, whose right edge is 10 points from the right of the 320-point row.
        finger.tap(rowCentre(row, 6 + platform::DeleteControl::kSide / 2));
        finger.tap(rowCentre(row, 320 - 10 - platform::DeleteConfirmationButton::kSize.width / 2));
        driver.advance(0.35);
    }
    // Makes bookmarks that can be told apart by their numbers alone. Number 4 is "Place 04" at 14,
    // -14 with spans 5 and 6. The leading zero keeps the order by name equal to the order by
    // number up to 99, and whole numbers this small pass through single precision unchanged, so
    // tests can compare them exactly.
    static std::vector<Bookmark> numbered(int count) {
        std::vector<Bookmark> bookmarks;
        for (int i = 0; i < count; ++i) {
            const double lat = 10.0 + i;
            bookmarks.push_back({"Place " + std::string(i < 10 ? "0" : "") + std::to_string(i), lat,
                                 -lat, 1.0 + i, 2.0 + i});
        }
        return bookmarks;
    }
};

TEST_F(FavouritesScreenTest, ListsTheFirstStartBookmarksByNameWithTheirCoordinates) {
    // Stored in another order than the list's.
    store({kFirstStartBookmarks[3], kFirstStartBookmarks[1], kFirstStartBookmarks[0],
           kFirstStartBookmarks[2]});
    open();
    EXPECT_EQ(rowsInSight(), (Rows{{"Amsterdam, Netherlands", "52.25, 4.75"},
                                   {"London, UK", "51.47, -0.43"},
                                   {"Los Angeles, USA", "34.01, -118.52"},
                                   {"Melbourne, Australia", "-38.109, 144.822"}}));
    EXPECT_EQ(favourites->eventsArray()->size(), 4u);
    for (const auto& cell : table().visibleCells()) {
        EXPECT_EQ(cell->reuseIdentifier(), favouritesViewController::kCellIdentifier);
        EXPECT_EQ(cell->style(), platform::TableViewCellStyle::subtitle);
        ASSERT_TRUE(cell->accessoryView());
        EXPECT_EQ(cell->accessoryView()->bounds().size, (platform::Size{30, 30}))
            << "the size of home.png";
    }
}

TEST_F(FavouritesScreenTest, TheBarAndTheHomePanelAreSetUpAsTheScreenAppears) {
    open();
    const auto& bar = *navigation->navigationBar();
    EXPECT_EQ(bar.titleLabel().text(), "Favorites");
    EXPECT_EQ(bar.barStyle(), platform::BarStyle::black);
    EXPECT_EQ(favourites->closeButton()->title(), "Close");
    EXPECT_EQ(favourites->closeButton()->style(), platform::BarButtonItemStyle::plain);
    EXPECT_TRUE(favourites->closeButton()->isEnabled());
    EXPECT_EQ(favourites->navigationItem()->leftBarButtonItem(), favourites->closeButton());
    EXPECT_EQ(favourites->editButton()->systemItem(), platform::BarButtonSystemItem::edit);
    EXPECT_EQ(favourites->navigationItem()->rightBarButtonItem(), favourites->editButton());
    EXPECT_EQ(favourites->homeButton()->title(), "Use GPS for home location");
    EXPECT_EQ(favourites->homeButton()->style(), platform::GradientButton::Style::white);
    EXPECT_TRUE(favourites->shouldAutorotateToInterfaceOrientation(
        platform::InterfaceOrientation::landscapeLeft));
}

TEST_F(FavouritesScreenTest, CoordinatesShowAtMostThreeFractionDigitsAndNamesAsTyped) {
    // Values are rounded to three places and trailing zeros dropped: 1.23456 gives 1.235, 0.0004
    // gives 0 and 179.9995 gives 180. The %@, quotes and semicolon show that a name is neither
    // used as a format nor pasted into a query. The empty name sorts first and the one with
    // leading spaces next.
    store({{"Rounded", 1.23456, 10.0, 1, 1},
           {"Short", -0.5, 0.1, 1, 1},
           {"  %@ \"quoted\" ; DROP TABLE Event", 0.0004, -180.0, 1, 1},
           {"", 90.0, 179.9995, 1, 1}});
    open();
    EXPECT_EQ(rowsInSight(), (Rows{{"", "90, 180"},
                                   {"  %@ \"quoted\" ; DROP TABLE Event", "0, -180"},
                                   {"Rounded", "1.235, 10"},
                                   {"Short", "-0.5, 0.1"}}));
}

TEST_F(FavouritesScreenTest, BookmarksWithTheSameNameAreListedSideBySide) {
    store({{"B", 2, 2, 1, 1}, {"A", 1, 1, 1, 1}, {"B", 3, 3, 1, 1}, {"C", 4, 4, 1, 1}});
    open();
    const Rows rows = rowsInSight();
    // Stops the test here if a row is missing, since the indexing below would run past the end.
    // The two B rows are compared by name alone, as nothing fixes which comes first.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].first, "A");
    EXPECT_EQ(rows[1].first, "B");
    EXPECT_EQ(rows[2].first, "B");
    EXPECT_EQ(rows[3].first, "C");
}

TEST_F(FavouritesScreenTest, ChoosingABookmarkZoomsToItOnceAndThenCloses) {
    store(kFirstStartBookmarks);
    open();
    finger.tap(rowCentre(1));
    // Checked straight after the tap, with no time passed, so the map has to be told during the
    // tap itself.
    ASSERT_EQ(map->zoomed.size(), 1u);
    EXPECT_EQ(map->zoomed[0], (*favourites->eventsArray())[1]);
    EXPECT_EQ(map->zoomed[0].name(), "London, UK");
    EXPECT_EQ(map->stillPresenting, std::vector<bool>{true}) << "told before the screen goes";
    EXPECT_FALSE(table().indexPathForSelectedRow()) << "deselected";
    settle();
    EXPECT_EQ(map->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->view()->window(), nullptr) << "the whole navigation controller went";
    // Checked again once the dissolve is over, so that closing does not report the choice a second
    // time.
    EXPECT_EQ(map->zoomed.size(), 1u);
}

TEST_F(FavouritesScreenTest, CloseGoesWithoutChoosing) {
    store(kFirstStartBookmarks);
    open();
    finger.tap(centreOf(*favourites->closeButton()));
    settle();
    EXPECT_EQ(map->presentedViewController(), nullptr);
    EXPECT_TRUE(map->zoomed.empty());
}

TEST_F(FavouritesScreenTest, EditAndDoneSwitchTheListInAndOutOfEditingMode) {
    store(kFirstStartBookmarks);
    open();
    // Kept to the end of the test, to be compared with the item that appears after Done.
    const auto editItem = favourites->editButton();
    finger.tap(centreOf(*editItem));
    EXPECT_TRUE(table().isEditing());
    const auto doneItem = favourites->editButton();
    EXPECT_EQ(doneItem->systemItem(), platform::BarButtonSystemItem::done);
    EXPECT_EQ(favourites->navigationItem()->rightBarButtonItem(), doneItem);

    finger.tap(rowCentre(1));
    EXPECT_TRUE(map->zoomed.empty()) << "rows are not chosen while editing";

    finger.tap(centreOf(*doneItem));
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(favourites->editButton()->systemItem(), platform::BarButtonSystemItem::edit);
    EXPECT_NE(favourites->editButton(), editItem) << "a new Edit item";
    EXPECT_EQ(favourites->navigationItem()->rightBarButtonItem(), favourites->editButton());
}

TEST_F(FavouritesScreenTest, DeletingABookmarkRemovesItsRowAndSavesAtOnce) {
    store(kFirstStartBookmarks);
    open();
    finger.tap(centreOf(*favourites->editButton()));
    deleteRow(1);
    EXPECT_EQ(rowsInSight(), (Rows{{"Amsterdam, Netherlands", "52.25, 4.75"},
                                   {"Los Angeles, USA", "34.01, -118.52"},
                                   {"Melbourne, Australia", "-38.109, 144.822"}}));
    EXPECT_EQ(favourites->eventsArray()->size(), 3u);
    // Nothing is left unsaved in the context, and the file read back next agrees with the rows.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(storedNames(), "Amsterdam, Netherlands;Los Angeles, USA;Melbourne, Australia;");
}

TEST_F(FavouritesScreenTest, OnlyTheDeleteStyleDeletes) {
    store(kFirstStartBookmarks);
    open();
    for (const auto style :
         {platform::TableViewCellEditingStyle::none, platform::TableViewCellEditingStyle::insert}) {
        // Called directly, without a finger, to pass styles other than delete. The path is
        // London's row, which must still be there afterwards.
        favourites->commitEditingStyle(table(), style, {0, 1});
    }
    EXPECT_EQ(table().numberOfRowsInSection(0), 4);
    EXPECT_EQ(storedNames(),
              "Amsterdam, Netherlands;London, UK;Los Angeles, USA;Melbourne, Australia;");
}

TEST_F(FavouritesScreenTest, TheHomeButtonMakesItsRowsBookmarkTheHomeLocation) {
    store(kFirstStartBookmarks);
    open();
    finger.tap(homeButtonCentre(1));
    // Stored as single-precision floats, which read back widened.
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), 51.470001220703125);
    // The expected value goes through float as well: -0.43 has no exact binary form, so the plain
    // double would differ from what was stored.
    EXPECT_EQ(defaults().floatForKey("ksHomeLon"), static_cast<double>(-0.43f));
    EXPECT_EQ(defaults().floatForKey("ksHomeLatSpan"), static_cast<double>(0.71f));
    EXPECT_EQ(defaults().floatForKey("ksHomeLonSpan"), static_cast<double>(0.88f));
    EXPECT_TRUE(defaults().boolForKey("ksHomeLocation"));
    EXPECT_TRUE(map->zoomed.empty()) << "the map does not move now";
    EXPECT_EQ(map->presentedViewController(), navigation) << "the screen stays open";

    // Written out at once: the next start's settings store sees it.
    platform::UserDefaults nextStart(defaults().file());
    const ksSettingsManager settings(nextStart);
    EXPECT_TRUE(settings.isHomeLocationSet());
    const auto region = settings.getRegionForHomeLocation();
    EXPECT_EQ(region.center.latitude, 51.470001220703125);
    EXPECT_EQ(region.span.longitudeDelta, static_cast<double>(0.88f));

    auto shown = notices();
    // Exactly one panel, so a single tap does not announce itself twice. After two seconds it has
    // to be gone, which also leaves the next tap's panel as the only one.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->type(), platform::NoticeType::info);
    EXPECT_EQ(shown[0]->title(), "Home Location Set");
    EXPECT_EQ(shown[0]->subtitle(),
              "When you next start the app it will zoom to this location. \n London, UK");
    driver.advance(2.0);
    EXPECT_TRUE(notices().empty());

    finger.tap(homeButtonCentre(3));
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), static_cast<double>(-38.109f));
    EXPECT_EQ(defaults().floatForKey("ksHomeLon"), static_cast<double>(144.822f));
    EXPECT_EQ(defaults().floatForKey("ksHomeLatSpan"), static_cast<double>(7.18f));
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->subtitle(),
              "When you next start the app it will zoom to this location. \n Melbourne, "
              "Australia");
}

TEST_F(FavouritesScreenTest, AfterADeletionEachHomeButtonSetsTheBookmarkItsRowNowShows) {
    store(numbered(5));
    open();
    finger.tap(centreOf(*favourites->editButton()));
    // Removing row 2 leaves places 00, 01, 03 and 04, so row 3 now shows Place 04 at latitude 14
    // and row 2 shows Place 03 at 13. A button that remembered its row from before the deletion
    // would set the wrong bookmark.
    deleteRow(2);
    // editButton() returns the current item, which is Done by now, so this second tap ends
    // editing.
    finger.tap(centreOf(*favourites->editButton()));
    ASSERT_EQ(table().numberOfRowsInSection(0), 4);
    EXPECT_EQ(rowsInSight().back().first, "Place 04");
    finger.tap(homeButtonCentre(3));
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), 14.0) << "the bookmark of the new last row";
    finger.tap(homeButtonCentre(2));
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), 13.0);
}

TEST_F(FavouritesScreenTest, AfterScrollingAReusedRowsHomeButtonSetsItsOwnBookmark) {
    store(numbered(30));
    open();
    // Holding these cells keeps them alive, so finding the same pointer later proves reuse and not
    // a new cell at an old address.
    const auto madeFirst = table().visibleCells();
    for (int step = 0; step < 100; ++step)
        window->scrollWheel({160, 200}, -1);
    // Confirms that the wheel steps reached the very end, where the offset equals the content
    // height less the visible height.
    ASSERT_EQ(table().contentOffset().y, table().contentHeight() - table().bounds().height());
    // A row at the end whose cell was made for one of the first rows.
    std::optional<int> reusedRow;
    // Searches upwards from the last row. A row out of sight has no cell, hence the null check
    // before the comparison.
    for (int row = 29; row >= 20 && !reusedRow; --row) {
        const auto cell = table().cellForRowAtIndexPath({0, row});
        if (cell && std::find(madeFirst.begin(), madeFirst.end(), cell) != madeFirst.end()) {
            reusedRow = row;
        }
    }
    ASSERT_TRUE(reusedRow);
    EXPECT_EQ(table().cellForRowAtIndexPath({0, *reusedRow})->textLabel().text(),
              "Place " + std::to_string(*reusedRow));
    finger.tap(homeButtonCentre(*reusedRow));
    // For row 29, for example, latitude 39 and longitude span 31. Values of the row the cell was
    // first made for would be far smaller.
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), 10.0 + *reusedRow);
    EXPECT_EQ(defaults().floatForKey("ksHomeLonSpan"), 2.0 + *reusedRow);
}

TEST_F(FavouritesScreenTest, DeletingTheHomeBookmarkLeavesTheHomeLocationSet) {
    store(kFirstStartBookmarks);
    open();
    finger.tap(homeButtonCentre(1));
    finger.tap(centreOf(*favourites->editButton()));
    deleteRow(1);
    EXPECT_TRUE(defaults().boolForKey("ksHomeLocation"));
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), 51.470001220703125);
}

TEST_F(FavouritesScreenTest, UseGPSClearsTheHomeLocationAndKeepsItsRegion) {
    store(kFirstStartBookmarks);
    open();
    // The fixture removes the home keys, so the first pass starts with none set and the flag must
    // be written as false, not just left absent. The tap on row 0 at the end of a pass gives the
    // second one a home location to clear.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time == 0 ? "with none set" : "with one set");
        const auto& button = *favourites->homeButton();
        finger.tap(button.convertPointToView(button.bounds().center(), nullptr));
        EXPECT_TRUE(defaults().hasKey("ksHomeLocation"));
        EXPECT_FALSE(defaults().boolForKey("ksHomeLocation"));
        EXPECT_FALSE(ksSettingsManager(defaults()).isHomeLocationSet());
        // back() on an empty list is undefined, so the test stops here if no panel came up.
        ASSERT_FALSE(notices().empty());
        EXPECT_EQ(notices().back()->title(), "Home Location Set");
        EXPECT_EQ(notices().back()->subtitle(),
                  "When you next start the app it will zoom to your GPS location.");
        // Lets the panel go before the next tap brings up another.
        driver.advance(2.0);
        finger.tap(homeButtonCentre(0));
        driver.advance(2.0);
    }
    EXPECT_EQ(defaults().floatForKey("ksHomeLat"), static_cast<double>(52.25f))
        << "the region stays";
}

TEST_F(FavouritesScreenTest, WithoutABookmarkStoreTheListIsEmpty) {
    open(nullptr);
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    EXPECT_TRUE(table().visibleCells().empty());
    finger.tap(rowCentre(0));
    EXPECT_TRUE(map->zoomed.empty());
}

TEST_F(FavouritesScreenTest, AStoreWithoutBookmarksGivesAnEmptyListAndALogLine) {
    // Has to exist before the screen opens, because the failed read is logged while it opens.
    platform::LogCapture log;
    kxtest::TempFolder other;
    // This model knows no bookmark entity, so the fetch itself fails. That differs from the test
    // above, where there is no context to ask.
    auto model =
        std::make_shared<const platform::ObjectModel>(std::vector<platform::EntityDescription>{
            {"Other", {{"name", platform::AttributeType::text}}}});
    auto opened = platform::PersistentStoreCoordinator::open(model, other / "other.sqlite");
    open(std::make_shared<platform::ManagedObjectContext>(std::get<0>(opened)));
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    EXPECT_TRUE(log.contains("Bookmarks: could not read them"));
}

TEST_F(FavouritesScreenTest, WithoutTheHomePictureTheRowsStillShowAndCanBeChosen) {
    kxtest::TempFolder empty;
    // An empty folder as the sole source means home.png cannot be found. It must be set before the
    // screen opens and makes its cells.
    platform::ImageCatalog::shared().setFolders({empty.path()});
    store(kFirstStartBookmarks);
    open();
    const auto cell = table().cellForRowAtIndexPath({0, 2});
    EXPECT_EQ(cell->accessoryView()->bounds().size, (platform::Size{0, 0}));
    EXPECT_EQ(cell->textLabel().text(), "Los Angeles, USA");
    // Near the right edge, the side where the home button sits. With a size of zero the button
    // takes no touch, so the tap chooses the row.
    finger.tap(rowCentre(2, 305));
    ASSERT_EQ(map->zoomed.size(), 1u);
    EXPECT_EQ(map->zoomed[0].name(), "Los Angeles, USA");
    // The catalog is shared by the whole process, so the real folder is put back for whatever runs
    // next.
    platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
}

}  // namespace

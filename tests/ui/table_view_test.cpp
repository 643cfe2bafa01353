/*
 * Drives a table view by finger, wheel and delete controls and compares the cells in sight with
 * the data behind them. One object serves as data source and delegate: the table asks it for
 * counts and cells, and reports selections and deletions back to it, which it logs as words. A
 * deletion runs from the tap through commitEditingStyle() to the data and back to the table, so
 * the data must change before the table is told. Fades and moves run on the manual clock, and the
 * grouped layout is checked by arithmetic on tables in no window.
 */
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view_editing_controls.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using Events = std::vector<std::string>;

std::string describe(IndexPath indexPath) {
    return std::to_string(indexPath.section) + "." + std::to_string(indexPath.row);
}

// Rows named by their section and row, in subtitle cells from the reuse pool; reports selections
// and commits as words, and takes a deleted row out of its data unless told not to.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // The text keeps the place a row was made with, so after a deletion "row 0.2" at index 1 shows
    // which row moved.
    explicit Rows(std::vector<int> rowsPerSection) {
        for (size_t section = 0; section < rowsPerSection.size(); ++section) {
            sections.emplace_back();
            for (int row = 0; row < rowsPerSection[section]; ++row)
                sections.back().push_back("row " + std::to_string(section) + "." +
                                          std::to_string(row));
        }
    }

    int numberOfSectionsInTableView(TableView&) override {
        return static_cast<int>(sections.size());
    }
    int numberOfRowsInSection(TableView&, int section) override {
        return static_cast<int>(sections[static_cast<size_t>(section)].size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         IndexPath indexPath) override {
        if (givesNoCells) return nullptr;
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::subtitle, "Row");
            // Read only when a cell is made, so the flag has to be set before the table first
            // loads.
            if (withAccessories) {
                auto button = std::make_shared<Button>(Rect{0, 0, 30, 30});
                // The cell holds the button and the button holds this action, so a shared pointer
                // to the cell would keep all three alive for ever; a bare one is captured instead.
                // The row is looked up at the tap, because a reused or shifted cell may stand for
                // another row by then. The lookup is dereferenced, so the cell must be standing
                // for a row when its button is tapped.
                button->setAction([this, cell = cell.get(), &table](Button&) {
                    events.add("accessory " + describe(*table.indexPathForCell(*cell)));
                });
                cell->setAccessoryView(button);
            }
            ++cellsMade;
        }
        cell->textLabel().setText(textOf(indexPath));
        cell->detailTextLabel()->setText("detail");
        return cell;
    }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style,
                            IndexPath indexPath) override {
        events.add("commit " + std::to_string(static_cast<int>(style)) + " " + describe(indexPath));
        // Tells the table of a deletion that the data has not made, to bring about the
        // disagreement that one test needs.
        if (keepsDeletedRows) {
            table.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::fade);
            return;
        }
        remove(table, indexPath);
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath indexPath) override {
        events.add("select " + describe(indexPath));
    }

    void remove(TableView& table, IndexPath indexPath) {
        auto& rows = sections[static_cast<size_t>(indexPath.section)];
        // The data changes first: once told, the table compares its own row counts with the data
        // source's, and the opposite order would look like a disagreement and cause a reload.
        rows.erase(rows.begin() + indexPath.row);
        table.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::fade);
    }
    // The reference points into sections and lasts until that section's rows change; the index
    // path must be in range, as nothing checks it.
    const std::string& textOf(IndexPath indexPath) const {
        return sections[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    }

    std::vector<std::vector<std::string>> sections;
    int cellsMade = 0;
    bool withAccessories = false;
    bool keepsDeletedRows = false;
    bool givesNoCells = false;
    kxtest::EventLog events;
};

// A table 220 points high (five rows in sight) at (0, 40) in a visible window.
class TableViewTest : public kxtest::UiTest {
protected:
    static constexpr double kTop = 40.0;

    void SetUp() override {
        showWindow();
        window->addSubview(table);
    }
    std::shared_ptr<Rows> load(std::vector<int> rowsPerSection) {
        auto rows = std::make_shared<Rows>(std::move(rowsPerSection));
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        return rows;
    }
    // The middle of a row as it stands on screen now, in window coordinates.
    Point onScreen(IndexPath indexPath, double x = 160) const {
        // Row rects are in content coordinates, so the scroll offset comes off and the table's top
        // goes on. Row 2 spans 88 to 132; with the table scrolled by 80 its middle is at 40 + 110
        // - 80 = 70.
        const Rect row = table->rectForRowAtIndexPath(indexPath);
        return {x, kTop + row.midY() - table->contentOffset().y};
    }
    // The texts of the cells in sight, top to bottom, checked against the rows they stand for.
    std::vector<std::string> textsInSight(const Rows& rows) const {
        std::vector<std::string> texts;
        for (const auto& cell : table->visibleCells()) {
            const auto indexPath = table->indexPathForCell(*cell);
            EXPECT_TRUE(indexPath);
            if (!indexPath) continue;
            EXPECT_EQ(cell->textLabel().text(), rows.textOf(*indexPath));
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*indexPath));
            texts.push_back(cell->textLabel().text());
        }
        return texts;
    }
    void tapDeleteControl(IndexPath indexPath) {
        finger.tap(onScreen(indexPath, 6 + DeleteControl::kSide / 2));
    }
    void tapDeleteButton(IndexPath indexPath) {
        // Hits the button only once the row's delete control has been tapped, which brings it up.
        finger.tap(onScreen(indexPath, 320 - 10 - DeleteConfirmationButton::kSize.width / 2));
    }

    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, kTop, 320, 220});
};

TEST_F(TableViewTest, OnlyRowsInSightHaveCellsAndCellsLeavingSightServeTheRowsComingIn) {
    auto rows = load({100});
    EXPECT_EQ(table->numberOfRowsInSection(0), 100);
    EXPECT_EQ(textsInSight(*rows), (Events{"row 0.0", "row 0.1", "row 0.2", "row 0.3", "row 0.4"}));
    EXPECT_EQ(rows->cellsMade, 5);

    // 140 points up: rows 3 to 8 are in sight, partly at both ends.
    finger.drag({160, 240}, {160, 100});
    // Row 3 spans 132 to 176 and row 8 spans 352 to 396, so 140 to 360 cuts through both. Six rows
    // in sight need one cell more than the first five.
    EXPECT_EQ(table->contentOffset().y, 140);
    EXPECT_EQ(textsInSight(*rows),
              (Events{"row 0.3", "row 0.4", "row 0.5", "row 0.6", "row 0.7", "row 0.8"}));
    EXPECT_EQ(rows->cellsMade, 6) << "three cells went out of sight and served three new rows";
    // Rows of 44 points in 220 points of table mean at most six are in sight at once, so further
    // scrolling makes no new cells. A wheel line is 40 points, so row 0 is far out of sight
    // afterwards.
    for (int step = 0; step < 20; ++step)
        table->scrollByWheel(-1);
    EXPECT_EQ(rows->cellsMade, 6);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
}

TEST_F(TableViewTest, ScrollsWithTheFingerAndTheWheelNeverBeyondItsEnds) {
    auto rows = load({10});  // 440 points of rows in 220 points of table
    EXPECT_EQ(table->contentHeight(), 440);
    finger.drag({160, 100}, {160, 250});
    EXPECT_EQ(table->contentOffset().y, 0) << "already at the top";
    finger.drag({160, 250}, {160, 50});
    EXPECT_EQ(table->contentOffset().y, 200);
    finger.drag({160, 250}, {160, 50});
    EXPECT_EQ(table->contentOffset().y, 220) << "the last row's bottom at the table's bottom";

    struct Turn {
        double lines;
        double offset;
    };
    // A line is 40 points and a positive turn goes towards the top. From 220: 220 - 40 is 180; 180
    // + 400 stops at 220; 220 - 100 is 120; 120 - 4000 stops at 0.
    for (const Turn turn : {Turn{1, 180}, Turn{-10, 220}, Turn{2.5, 120}, Turn{100, 0}}) {
        EXPECT_TRUE(window->scrollWheel({100, kTop + 100}, turn.lines));
        EXPECT_EQ(table->contentOffset().y, turn.offset) << turn.lines;
    }
    EXPECT_FALSE(window->scrollWheel({100, kTop + 300}, 1)) << "below the table";

    rows = load({3});
    // The wheel counts as taken because the point is on the table, even though three rows of 132
    // points leave nothing to scroll.
    EXPECT_TRUE(window->scrollWheel({100, kTop + 10}, -1));
    EXPECT_EQ(table->contentOffset().y, 0) << "rows that fit do not scroll";
}

TEST_F(TableViewTest, TapSelectsTheRowUnderTheFingerWhereverTheListIsScrolled) {
    auto rows = load({100});
    table->scrollByWheel(-2);      // 80 points down
    finger.tap({160, kTop + 10});  // 90 points into the rows: row 2
    EXPECT_EQ(rows->events.take(), Events{"select 0.2"});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    // At offset 80, row 2 spans 8 to 52 points below the table's top and row 3 spans 52 to 96, so
    // the probes at 10 and 60 fall in one row each.
    const Image frame = screen.renderToImage();
    EXPECT_TRUE(kxtest::colorAt(frame, {300, kTop + 10}, Color::rgba(0.02, 0.5, 0.93), 0.08))
        << "the selected row is blue";
    EXPECT_TRUE(kxtest::colorAt(frame, {300, kTop + 60}, Color::whiteColor())) << "row 3";

    finger.tap(onScreen({0, 4}));
    EXPECT_EQ(rows->events.take(), Events{"select 0.4"});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    table->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());

    finger.drag(onScreen({0, 4}), {160, kTop + 5});
    // The log was last emptied before the deselection, so this also shows that deselecting from
    // code logs no selection.
    EXPECT_TRUE(rows->events.take().empty()) << "a drag selects nothing";
}

TEST_F(TableViewTest, SectionsFollowOneAnother) {
    auto rows = load({3, 4});
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->contentHeight(), 7 * 44);
    // Section 0 takes 3 * 44 = 132 points, so a point at 133 is in the first row of section 1.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 3 * 44 + 1}), (IndexPath{1, 0}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 7 * 44 + 1}), std::nullopt);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, -1}), std::nullopt);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}).minY(), 5 * 44);
    // Five lines would be 200 points, but the table stops at 308 - 220 = 88. The wanted row, at
    // 220 to 264, is then well in sight.
    table->scrollByWheel(-5);
    finger.tap(onScreen({1, 2}));
    EXPECT_EQ(rows->events.take(), Events{"select 1.2"});
}

TEST_F(TableViewTest, EditingModeOffersTheDeleteControlAndAsksToConfirm) {
    // load() is not used here, because it reloads at once and would make the cells before the flag
    // is set.
    auto rows = std::make_shared<Rows>(std::vector<int>{4});
    rows->withAccessories = true;
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    const auto accessory = [&](IndexPath indexPath) {
        return table->cellForRowAtIndexPath(indexPath)->accessoryView();
    };
    EXPECT_FALSE(accessory({0, 1})->isHidden());
    EXPECT_EQ(accessory({0, 1})->frame(), (Rect{280, 7, 30, 30})) << "at the right edge";
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->deleteControl().isHidden());

    table->setEditing(true, true);
    for (const auto& cell : table->visibleCells()) {
        EXPECT_TRUE(cell->isEditing());
        EXPECT_FALSE(cell->deleteControl().isHidden());
        EXPECT_TRUE(cell->accessoryView()->isHidden());
        EXPECT_FALSE(cell->showsDeleteConfirmation());
    }
    finger.tap(onScreen({0, 1}));
    EXPECT_TRUE(rows->events.take().empty()) << "no selection in editing mode";

    tapDeleteControl({0, 1});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->showsDeleteConfirmation());
    tapDeleteControl({0, 2});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->showsDeleteConfirmation());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->showsDeleteConfirmation());
    finger.tap(onScreen({0, 0}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->showsDeleteConfirmation())
        << "a tap elsewhere takes the confirmation back";
    EXPECT_TRUE(rows->events.take().empty());

    tapDeleteControl({0, 1});
    const auto belowCell = table->cellForRowAtIndexPath({0, 2});
    tapDeleteButton({0, 1});
    EXPECT_EQ(rows->events.take(), Events{"commit 1 0.1"});
    EXPECT_EQ(textsInSight(*rows), (Events{"row 0.0", "row 0.2", "row 0.3"}));
    EXPECT_EQ(table->indexPathForCell(*belowCell), (IndexPath{0, 1})) << "moved up";
    EXPECT_TRUE(belowCell->isEditing());

    driver.advance(0.35);  // the rows below have moved up
    table->setEditing(false, true);
    EXPECT_TRUE(belowCell->deleteControl().isHidden());
    EXPECT_FALSE(belowCell->accessoryView()->isHidden());
    finger.tap(onScreen({0, 1}, 295));
    EXPECT_EQ(rows->events.take(), Events{"accessory 0.1"}) << "the accessory's tap, not a row's";
}

TEST_F(TableViewTest, DeletingRowsMovesTheRowsBelowUpWithTheirSelection) {
    auto rows = load({8});
    finger.tap(onScreen({0, 3}));
    rows->events.take();
    const auto selectedCell = table->cellForRowAtIndexPath({0, 3});

    rows->remove(*table, {0, 1});
    // The selection follows the row, not the index: 3 becomes 2 when a row above it goes.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), selectedCell);
    EXPECT_TRUE(selectedCell->isSelected());
    EXPECT_EQ(textsInSight(*rows), (Events{"row 0.0", "row 0.2", "row 0.3", "row 0.4", "row 0.5"}))
        << "the row below the old last one came into sight";

    rows->remove(*table, {0, 2});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    for (const auto& cell : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());

    // Scrolled to the end, the list keeps its end at the bottom as rows go.
    table->scrollByWheel(-10);
    // Six rows are left, 264 points, so the end is at offset 44. One more deletion leaves 220,
    // just the table's height, and the offset has to fall back to 0.
    EXPECT_EQ(table->contentOffset().y, 6 * 44 - 220);
    rows->remove(*table, {0, 0});
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(textsInSight(*rows), (Events{"row 0.2", "row 0.4", "row 0.5", "row 0.6", "row 0.7"}));
}

TEST_F(TableViewTest, ADeletedRowFadesWhereItStoodAsTheRowsBelowMoveUp) {
    auto rows = load({8});
    const auto deletedCell = table->cellForRowAtIndexPath({0, 1});
    const auto belowCell = table->cellForRowAtIndexPath({0, 2});
    rows->remove(*table, {0, 1});
    // The table's index paths change inside the call; what is shown catches up over time.
    EXPECT_EQ(table->indexPathForCell(*belowCell), (IndexPath{0, 1})) << "at once";
    EXPECT_FALSE(table->indexPathForCell(*deletedCell));
    EXPECT_EQ(deletedCell->superview(), table.get()) << "still shown, fading";

    // Half way through, the row below is between 88 and 44, at 66, and the deleted one is half
    // faded.
    driver.advance(0.15);
    EXPECT_NEAR(deletedCell->presentationAlpha(), 0.5, 1e-3);
    EXPECT_NEAR(belowCell->presentationFrame().minY(), 1.5 * 44, 1e-3) << "half way up";

    driver.advance(0.2);
    EXPECT_EQ(deletedCell->superview(), nullptr);
    EXPECT_EQ(deletedCell->alpha(), 1) << "whole again for its next row";
    EXPECT_EQ(belowCell->presentationFrame().minY(), 44);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Row"), deletedCell) << "back in the pool";
    finger.tap(onScreen({0, 1}));
    EXPECT_EQ(rows->events.take(), Events{"select 0.1"});
}

TEST_F(TableViewTest, ADataSourceThatDisagreesAfterADeletionIsReloaded) {
    LogCapture log;
    auto rows = load({4});
    rows->keepsDeletedRows = true;
    table->setEditing(true, false);
    tapDeleteControl({0, 2});
    tapDeleteButton({0, 2});
    // The table expects 3 rows after the deletion and the data source still says 4; the data
    // source wins, and the rows are loaded afresh.
    EXPECT_TRUE(log.contains("differ from the table's"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(textsInSight(*rows), (Events{"row 0.0", "row 0.1", "row 0.2", "row 0.3"}));
}

TEST_F(TableViewTest, RowsWithoutACellAreLoggedAndLeftEmpty) {
    LogCapture log;
    auto rows = std::make_shared<Rows>(std::vector<int>{2});
    rows->givesNoCells = true;
    table->setDataSource(rows);
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(log.count("gave no cell"), 2u);
    // The tap is resolved by position from the row layout and needs no cell.
    finger.tap(onScreen({0, 1}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1})) << "the row is still there";
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Sections of 1, 3 and 1 rows; the last one has a footer.
class FooteredRows final : public Rows {
public:
    FooteredRows() : Rows({1, 3, 1}) {}
    std::string titleForFooterInSection(TableView&, int section) override {
        return section == 2 ? "Kestrix v1.0" : "";
    }
};

TEST(GroupedTableViewTest, SectionsStandApartWithTheirFootersBelow) {
    kxtest::LoopDriver driver;
    const auto rows = std::make_shared<FooteredRows>();
    TableView grouped({0, 0, 320, 480}, TableViewStyle::grouped);
    grouped.setDataSource(rows);
    grouped.reloadData();
    constexpr double gap = TableView::kSectionGap;
    constexpr double row = TableView::kDefaultRowHeight;
    EXPECT_EQ(grouped.rectForRowAtIndexPath({0, 0}), (Rect{0, gap, 320, row}));
    EXPECT_EQ(grouped.rectForRowAtIndexPath({1, 2}).minY(), gap + row + gap + 2 * row);
    EXPECT_EQ(grouped.rectForRowAtIndexPath({2, 0}).minY(), gap + row + gap + 3 * row + gap);
    EXPECT_EQ(grouped.footerForSection(2), "Kestrix v1.0");
    EXPECT_EQ(grouped.footerForSection(0), "");
    // Four gaps, five rows and one footer: section 2 alone has a footer, so the others take no
    // footer height, and a gap closes the list.
    EXPECT_EQ(grouped.contentHeight(),
              gap + row + gap + 3 * row + gap + row + TableView::kFooterHeight + gap);
    // Rows answer for their own places; the gaps and the footer belong to no row.
    const struct {
        // A distance from the top, built up the same way: gap + row + gap + row + 1 is one point
        // into the second row of section 1, and the last entry is 10 points into the footer.
        double y;
        std::optional<IndexPath> row;
    } points[] = {
        {gap / 2, std::nullopt},
        {gap + 1, IndexPath{0, 0}},
        {gap + row + gap / 2, std::nullopt},
        {gap + row + gap + row + 1, IndexPath{1, 1}},
        {gap + row + gap + 3 * row + gap + row / 2, IndexPath{2, 0}},
        {gap + row + gap + 3 * row + gap + row + 10, std::nullopt},
    };
    for (const auto& p : points)
        EXPECT_EQ(grouped.indexPathForRowAtPoint({10, p.y}), p.row) << p.y;

    // The plain style has neither gaps nor footers.
    TableView plain({0, 0, 320, 480});
    plain.setDataSource(rows);
    plain.reloadData();
    EXPECT_EQ(plain.rectForRowAtIndexPath({2, 0}).minY(), 4 * row);
    EXPECT_EQ(plain.footerForSection(2), "");
    EXPECT_EQ(plain.contentHeight(), 5 * row);
}

}  // namespace
}  // namespace platform

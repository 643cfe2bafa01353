#pragma once

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

namespace platform {

class PanGestureRecognizer;
class TableView;

// A row of a table: its section and its place in the section.
struct IndexPath {
    int section = 0;
    int row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// The phone's values.
enum class TableViewCellEditingStyle { none = 0, remove = 1, insert = 2 };
enum class TableViewRowAnimation { fade = 0, none = 5 };
enum class TableViewStyle { plain = 0, grouped = 1 };

// What a table shows: how many sections and rows, and the cell for each row in sight.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // A cell for the row, best one taken from dequeueReusableCellWithIdentifier().
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 IndexPath indexPath) = 0;
    // The user confirmed an edit of the row (in editing mode, the deletion): the data source
    // changes its data and tells the table, with deleteRowsAtIndexPaths() for a deletion.
    virtual void commitEditingStyle(TableView& /*tableView*/, TableViewCellEditingStyle /*style*/,
                                    IndexPath /*indexPath*/) {}
    // The text under a section of a grouped table; none when empty.
    virtual std::string titleForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return {};
    }
};

// Hears what the user does with a table's rows.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // The row was tapped and is now selected; it stays selected until deselected.
    virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
};

// A scrolling list of rows of one height, in sections one after the other (the plain style,
// without section titles), on white with a grey line under each row, down to the bottom of the
// view. Only the rows in sight have cells: as the list scrolls, the cells of rows leaving sight
// go to a pool by reuse identifier, and the data source takes them from there for rows coming
// into sight. The list scrolls with the finger and the mouse wheel, never beyond its ends. A tap
// on a row selects it; in editing mode rows are not selected, and every row offers its delete
// control instead. In the grouped style the sections stand apart on the table's background (a
// colour, or a picture tiled over it), each with a gap above it and its footer text below it.
// Main thread only.
class TableView : public View {
public:
    static constexpr double kDefaultRowHeight = 44.0;
    // The grouped style's gap above each section, and the height of a footer's line of text.
    static constexpr double kSectionGap = 12.0;
    static constexpr double kFooterHeight = 30.0;
    // How far one step of the mouse wheel scrolls.
    static constexpr double kWheelStep = 40.0;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    // A picture tiled over the background, from the table's top left; none: the colour alone.
    void setBackgroundPatternImage(std::optional<Image> image);
    // The footer of a section, as the data source last gave it.
    const std::string& footerForSection(int section) const;

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);

    // Asks the data source again for everything: the rows, and the cells of those in sight.
    // Ends the selection and any delete confirmation.
    void reloadData();
    int numberOfSections() const { return static_cast<int>(rowCounts_.size()); }
    int numberOfRowsInSection(int section) const;

    // A cell from the pool made with `identifier`, or nullptr when the pool has none.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(std::string_view identifier);
    // The cell showing the row, when the row is in sight; else nullptr.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
    // The cells in sight, top to bottom.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    // The row a cell in sight shows now, or nothing.
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The row under a point in the table's coordinates (which scroll with the rows).
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    // Takes the rows out after the data source has taken them from its data; the rows below
    // move up. With the fade, the rows fade out where they stood while the rows below move up,
    // both over 0.3 s; the rest of the table is up to date at once. When the data source's
    // counts do not then agree with the table's, the table logs it and reloads.
    void deleteRowsAtIndexPaths(std::vector<IndexPath> indexPaths, TableViewRowAnimation animation);

    // Scrolling: the offset is the table's bounds origin, the top of the part in sight.
    double contentHeight() const;
    Point contentOffset() const { return bounds().origin; }
    // Clamped so that the list never scrolls beyond its ends.
    void setContentOffset(Point offset);
    bool scrollByWheel(double lines) override;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    void layoutSubviews() override;

private:
    friend class TableViewCell;
    void deleteControlTapped(TableViewCell& cell);
    void deleteConfirmed(TableViewCell& cell);

    void tapped(Point point);
    void panned(PanGestureRecognizer& pan);
    // Gives every row in sight its cell, in its place, and pools the cells of rows out of sight.
    void layoutCells();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    // Fades a deleted row's cell out where it stands, then takes it back into the pool.
    void fadeOut(const std::shared_ptr<TableViewCell>& cell);
    std::vector<IndexPath> rowsInSight() const;
    double rowTop(IndexPath indexPath) const;
    // Where a section's first row would stand, and the height of its footer.
    double sectionTop(int section) const;
    double footerHeight(int section) const;
    double sectionGap() const { return style_ == TableViewStyle::grouped ? kSectionGap : 0.0; }
    void drawGroupedSections(DrawingContext& context, const Rect& rect);
    void setDeleteConfirmation(std::optional<IndexPath> indexPath);

    const TableViewStyle style_;
    std::optional<Image> backgroundPattern_;
    std::vector<std::string> footers_;  // per section, as the data source last gave them
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    std::vector<int> rowCounts_;  // per section, as the data source last gave them
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>, std::less<>> reusable_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> confirming_;  // the row showing its "Delete" button
    bool editing_ = false;
    double panStartOffset_ = 0.0;
};

}  // namespace platform

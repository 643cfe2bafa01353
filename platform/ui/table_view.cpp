/*
 * Shows rows of equal height in sections, with cells only for the rows in sight, and scrolls by
 * moving the origin of its bounds. reloadData() copies row counts and footers from the data
 * source, and the row geometry is computed from those copies. Scrolling, resizing and changes to
 * the rows lead to layoutCells(), which pools the cells that left sight and asks the data source
 * for those coming in. Taps and the cells' delete controls work on the selected row and the one
 * row awaiting confirmation. Before deleting rows here, the data source must have removed its own.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/text.h"
#include "platform/ui/pan_gesture_recognizer.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "platform/ui/view_animation.h"

namespace platform {
namespace {

constexpr Color kSeparatorColor = Color::gray(0.88);
constexpr Color kFooterColor = Color::gray(0.12);
const TextLayout kFooterLayout{{"Helvetica", 14}, TextAlignment::center, 1};
// How long a deleted row takes to fade and the rows below it to move up.
constexpr double kRowAnimationDuration = 0.3;

}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style) : View(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::grouped ? Color::gray(0.85) : Color::whiteColor());
    setClipsToBounds(true);
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        [this](GestureRecognizer& tap) { tapped(tap.locationInView(this)); }));
    addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& pan) { panned(static_cast<PanGestureRecognizer&>(pan)); }));
}

TableView::~TableView() {
    // A cell can be held elsewhere and outlive the table, so its plain pointer back is cleared.
    for (auto& [indexPath, cell] : visible_)
        cell->tableView_ = nullptr;
}

void TableView::setBackgroundPatternImage(std::optional<Image> image) {
    backgroundPattern_ = std::move(image);
    setNeedsDisplay();
}

const std::string& TableView::footerForSection(int section) const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (section < 0 || section >= static_cast<int>(footers_.size())) return none;
    return footers_[static_cast<size_t>(section)];
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    // Rows in sight keep their cells and get new frames; cells are added or pooled as more or
    // fewer rows fit.
    layoutCells();
    setNeedsDisplay();
}

void TableView::reloadData() {
    selected_.reset();
    confirming_.reset();
    // The exchange empties visible_ before the first cell is pooled, so anything that calls back
    // into the table during the loop finds no pooled cell listed as visible.
    for (auto& [indexPath, cell] : std::exchange(visible_, {}))
        enqueue(cell);
    rowCounts_.clear();
    footers_.clear();
    // Without a data source both lists stay empty and the table has no sections.
    if (auto dataSource = dataSource_.lock()) {
        const int sections = std::max(0, dataSource->numberOfSectionsInTableView(*this));
        for (int section = 0; section < sections; ++section) {
            rowCounts_.push_back(std::max(0, dataSource->numberOfRowsInSection(*this, section)));
            // Plain tables draw no footers, and an empty string makes footerHeight() give them no
            // room.
            footers_.push_back(style_ == TableViewStyle::grouped
                                   ? dataSource->titleForFooterInSection(*this, section)
                                   : std::string());
        }
    }
    // Clamps the old offset, as the new content may be shorter. This returns early when the offset
    // holds, so layoutCells() must still be called after it.
    setContentOffset(contentOffset());
    layoutCells();
    setNeedsDisplay();
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return rowCounts_[static_cast<size_t>(section)];
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    std::string_view identifier) {
    // The cell pooled last comes out first, and the pool gives up its hold on it. Null tells the
    // data source to make a new cell.
    auto pool = reusable_.find(identifier);
    if (pool == reusable_.end() || pool->second.empty()) return nullptr;
    auto cell = std::move(pool->second.back());
    pool->second.pop_back();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    auto found = visible_.find(indexPath);
    // A row out of sight gives null even though the row exists.
    return found != visible_.end() ? found->second : nullptr;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [indexPath, shown] : visible_) {
        if (shown.get() == &cell) return indexPath;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    if (point.y < 0 || rowHeight_ <= 0) return std::nullopt;
    for (int section = 0; section < numberOfSections(); ++section) {
        const double top = sectionTop(section);
        const double below = point.y - top;
        const int rows = numberOfRowsInSection(section);
        // With rows 44 high and a section top of 10, y 100 lies 90 below the top and gives row
        // floor(90 / 44) = 2. Gaps and footers belong to no section's rows, so a point there gives
        // nothing.
        if (below >= 0 && below < rows * rowHeight_) {
            return IndexPath{section, static_cast<int>(std::floor(below / rowHeight_))};
        }
    }
    return std::nullopt;
}

double TableView::footerHeight(int section) const {
    return footerForSection(section).empty() ? 0.0 : kFooterHeight;
}

// One leading gap, then the rows, footer and gap of each section above. With a gap of 10, rows of
// 44 and three rows without a footer in section 0, section 1 starts at 10 + 132 + 10 = 152.
// Passing the number of sections gives the end of the content.
double TableView::sectionTop(int section) const {
    double top = sectionGap();
    for (int above = 0; above < section && above < numberOfSections(); ++above)
        top += numberOfRowsInSection(above) * rowHeight_ + footerHeight(above) + sectionGap();
    return top;
}

double TableView::rowTop(IndexPath indexPath) const {
    return sectionTop(indexPath.section) + indexPath.row * rowHeight_;
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    return {0, rowTop(indexPath), bounds().width(), rowHeight_};
}

// Without sections, sectionTop() returns just the leading gap, which is taken off again to give 0.
double TableView::contentHeight() const {
    // Below the last section, the grouped style leaves a gap as above each one.
    return sectionTop(numberOfSections()) - (numberOfSections() > 0 ? 0.0 : sectionGap());
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool animated) {
    // Having no selection also counts as different, so only the row now selected gets past here.
    if (selected_ != indexPath) return;
    selected_.reset();
    // A row out of sight has no cell to change; when it comes back, layoutCells() sets its cell
    // from selected_.
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

// --- Scrolling ---

void TableView::setContentOffset(Point offset) {
    // Content of 1000 in a table 480 high scrolls to 520 at most. Shorter content gives 0, which
    // holds the table at its top and keeps the limits of clamp() in order.
    const double bottom = std::max(0.0, contentHeight() - bounds().height());
    const Point clamped{0, std::clamp(offset.y, 0.0, bottom)};
    // An offset that is already right changes nothing, so callers can use this freely just to
    // clamp.
    if (clamped == contentOffset()) return;
    // The offset is the origin of the bounds: cells keep their place in the content while the
    // visible part moves over them.
    setBounds({clamped, bounds().size});
    layoutCells();
    setNeedsDisplay();
}

bool TableView::scrollByWheel(double lines) {
    setContentOffset({0, contentOffset().y - lines * kWheelStep});
    // True at either end of the content as well, where the offset can move no further.
    return true;
}

void TableView::panned(PanGestureRecognizer& pan) {
    using State = GestureRecognizer::State;
    if (pan.state() == State::began) panStartOffset_ = contentOffset().y;
    if (pan.state() == State::began || pan.state() == State::changed ||
        pan.state() == State::ended) {
        // The translation is applied to the offset remembered from the start of the pan, not the
        // current one, which would add earlier movement again. From 200, a finger 50 points up
        // gives 200 + 50 = 250.
        setContentOffset({0, panStartOffset_ - pan.translation().y});
    }
}

void TableView::layoutSubviews() {
    // A new size can leave the offset past the end, so it is clamped first. The layout follows
    // even if the offset holds, because the cells take their width from the bounds.
    setContentOffset(contentOffset());
    layoutCells();
}

// --- Cells in sight ---

std::vector<IndexPath> TableView::rowsInSight() const {
    std::vector<IndexPath> rows;
    if (rowHeight_ <= 0) return rows;
    const Rect sight = bounds();
    for (int section = 0; section < numberOfSections(); ++section) {
        double top = sectionTop(section);
        for (int row = 0; row < numberOfRowsInSection(section); ++row, top += rowHeight_) {
            // A row that merely touches an edge is not in sight. For one section without a gap,
            // rows of 44 and bounds from 100 to 580, row 1 ends at 88 and is skipped, rows 2 to 13
            // are taken, and row 14, at 616, ends the search.
            if (top + rowHeight_ <= sight.minY()) continue;
            if (top >= sight.maxY()) return rows;
            rows.push_back({section, row});
        }
    }
    return rows;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    // The link to the table is cut before the cell is pooled, so a cell waiting there cannot act
    // on the table. layoutCells() restores it.
    cell->tableView_ = nullptr;
    cell->removeFromSuperview();
    cell->prepareForReuse();
    reusable_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::layoutCells() {
    const std::vector<IndexPath> inSight = rowsInSight();
    // Cells of rows gone out of sight first, so the rows coming into sight can have them.
    std::erase_if(visible_, [&](const auto& entry) {
        // The binary search relies on rowsInSight() listing the rows in rising order.
        if (std::binary_search(inSight.begin(), inSight.end(), entry.first)) return false;
        enqueue(entry.second);
        return true;
    });
    auto dataSource = dataSource_.lock();
    for (const IndexPath& indexPath : inSight) {
        // For a row without a cell this puts an empty entry into the map, to be filled or erased
        // below.
        auto& cell = visible_[indexPath];
        if (!cell) {
            if (dataSource) cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
            if (!cell) {
                log("TableView: the data source gave no cell for row " +
                    std::to_string(indexPath.row) + " of section " +
                    std::to_string(indexPath.section));
                // An empty entry must not stay, since the loops over visible_ use each cell
                // without a null test. The next layout asks for the row again.
                visible_.erase(indexPath);
                continue;
            }
            // The table's own state decides how a cell looks, so a new or pooled cell is brought
            // in line with it before it is shown.
            cell->tableView_ = this;
            cell->setEditing(editing_, false);
            cell->setSelected(selected_ == indexPath, false);
            cell->setShowsDeleteConfirmation(confirming_ == indexPath);
            // Placed before it is shown, so that a cell coming into sight as rows move is not
            // shown moving from where it stood for another row.
            cell->setFrame(rectForRowAtIndexPath(indexPath));
            addSubview(cell);
        }
        // Moves the cells that were in sight already, after a change of width, row height or row
        // order.
        cell->setFrame(rectForRowAtIndexPath(indexPath));
    }
}

void TableView::draw(DrawingContext& context, const Rect& rect) {
    if (style_ == TableViewStyle::grouped) {
        drawGroupedSections(context, rect);
        return;
    }
    // A line under every row, and on down the empty part below the last one.
    if (rowHeight_ <= 0) return;
    context.setFillColor(kSeparatorColor);
    // Each line is the last point of its row. With rows of 44 and an area from 100, the first is
    // (2 + 1) * 44 - 1 = 131, the bottom of the row that the area starts in.
    for (double line = (std::floor(rect.minY() / rowHeight_) + 1) * rowHeight_ - 1;
         line < rect.maxY(); line += rowHeight_) {
        context.fillRect({rect.minX(), line, rect.width(), 1});
    }
}

void TableView::drawGroupedSections(DrawingContext& context, const Rect& rect) {
    if (backgroundPattern_) {
        const Size tile = backgroundPattern_->size();
        // A tile without width or height would keep the loops below from advancing.
        if (tile.width > 0 && tile.height > 0) {
            // Starts at a multiple of the tile's height, so the pattern lines up whichever part is
            // redrawn: tiles of 50 and an area from 120 start at 100.
            for (double y = std::floor(rect.minY() / tile.height) * tile.height; y < rect.maxY();
                 y += tile.height) {
                for (double x = std::floor(rect.minX() / tile.width) * tile.width; x < rect.maxX();
                     x += tile.width) {
                    context.drawImage(*backgroundPattern_, Point{x, y});
                }
            }
        }
    }
    // Each section's rows on white, with a line between rows, and its footer below.
    for (int section = 0; section < numberOfSections(); ++section) {
        const double top = sectionTop(section);
        const int rows = numberOfRowsInSection(section);
        context.setFillColor(Color::whiteColor());
        context.fillRect({0, top, bounds().width(), rows * rowHeight_});
        context.setFillColor(kSeparatorColor);
        // Starting at 1 leaves the last row without a line: three rows get two.
        for (int row = 1; row < rows; ++row)
            context.fillRect({0, top + row * rowHeight_ - 1, bounds().width(), 1});
        if (!footerForSection(section).empty()) {
            drawText(context, footerForSection(section), kFooterLayout,
                     {0, top + rows * rowHeight_ + 6, bounds().width(), kFooterHeight - 6},
                     kFooterColor);
        }
    }
}

// --- Selection and editing ---

void TableView::tapped(Point point) {
    // While a row awaits confirmation, a tap on the table only takes that back and selects
    // nothing.
    if (confirming_) {
        setDeleteConfirmation(std::nullopt);
        return;
    }
    const auto indexPath = indexPathForRowAtPoint(point);
    if (!indexPath || editing_) return;
    // The old row goes first, because deselectRowAtIndexPath() acts only while selected_ still
    // names it.
    if (selected_ && selected_ != indexPath) deselectRowAtIndexPath(*selected_, false);
    selected_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true, false);
    // Comes last, so the delegate finds the selection in place and can change it from within the
    // call. A tap on the row already selected is reported again.
    if (auto delegate = delegate_.lock()) delegate->didSelectRowAtIndexPath(*this, *indexPath);
}

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    confirming_.reset();
    // Cells that come into sight later get the mode from layoutCells().
    for (auto& [indexPath, cell] : visible_)
        cell->setEditing(editing, animated);
}

void TableView::setDeleteConfirmation(std::optional<IndexPath> indexPath) {
    // The row before is hidden first, so at most one row shows its confirmation. Either row may be
    // out of sight and have no cell; confirming_ keeps the state for it.
    if (confirming_) {
        if (auto cell = cellForRowAtIndexPath(*confirming_))
            cell->setShowsDeleteConfirmation(false);
    }
    confirming_ = indexPath;
    if (confirming_) {
        if (auto cell = cellForRowAtIndexPath(*confirming_)) cell->setShowsDeleteConfirmation(true);
    }
}

void TableView::deleteControlTapped(TableViewCell& cell) {
    // The cell's row is looked up at the time of the tap, as deletions may have moved it since it
    // was placed.
    const auto indexPath = indexPathForCell(cell);
    if (!indexPath || !editing_) return;
    // A second tap on the same row's control takes its confirmation back.
    setDeleteConfirmation(confirming_ == indexPath ? std::nullopt : indexPath);
}

void TableView::deleteConfirmed(TableViewCell& cell) {
    const auto indexPath = indexPathForCell(cell);
    if (!indexPath) return;
    // Cleared before the data source acts, while the index path still names this row. The row
    // itself is not removed here; that takes a call to deleteRowsAtIndexPaths().
    setDeleteConfirmation(std::nullopt);
    if (auto dataSource = dataSource_.lock()) {
        dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::remove, *indexPath);
    }
}

void TableView::fadeOut(const std::shared_ptr<TableViewCell>& cell) {
    // Out of the rows already; its controls no longer reach the table.
    cell->tableView_ = nullptr;
    // The completion holds the cell until the fade is over but the table only weakly, so the table
    // can go in the meantime.
    std::weak_ptr<View> table = weak_from_this();
    ViewAnimation::animate(
        kRowAnimationDuration, 0, 0, [&] { cell->setAlpha(0); },
        [table, cell](bool) {
            // Without this the next row to use the cell from the pool would be invisible.
            cell->setAlpha(1);
            if (auto shown = std::static_pointer_cast<TableView>(table.lock())) {
                shown->enqueue(cell);
            } else {
                cell->removeFromSuperview();
            }
        });
}

void TableView::deleteRowsAtIndexPaths(std::vector<IndexPath> indexPaths,
                                       TableViewRowAnimation animation) {
    const bool fade = animation == TableViewRowAnimation::fade;
    // Sorting puts duplicates side by side for unique() to drop; a row named twice would otherwise
    // lower its section's count twice.
    std::sort(indexPaths.begin(), indexPaths.end());
    indexPaths.erase(std::unique(indexPaths.begin(), indexPaths.end()), indexPaths.end());
    std::erase_if(indexPaths, [&](const IndexPath& indexPath) {
        // A section that does not exist has 0 rows, so its paths are dropped here too and the
        // counts below are indexed within range.
        return indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section);
    });
    // Where a row that stays moves to: up by the deleted rows above it in its section.
    const auto moved = [&](IndexPath indexPath) -> std::optional<IndexPath> {
        // Deleting rows 1 and 3 sends row 4 to 2 and leaves row 0 in place; a deleted row gives
        // nothing.
        int above = 0;
        for (const IndexPath& deleted : indexPaths) {
            if (deleted == indexPath) return std::nullopt;
            if (deleted.section == indexPath.section && deleted.row < indexPath.row) ++above;
        }
        return IndexPath{indexPath.section, indexPath.row - above};
    };
    // The moved cells are gathered in a new map, since a new position may be the key of a row not
    // yet visited in visible_.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> staying;
    for (auto& [indexPath, cell] : visible_) {
        if (const auto to = moved(indexPath)) {
            staying[*to] = cell;
        } else if (fade) {
            fadeOut(cell);
        } else {
            enqueue(cell);
        }
    }
    visible_ = std::move(staying);
    // The selection and the confirmation follow their rows, or are cleared when those are deleted.
    if (selected_) selected_ = moved(*selected_);
    if (confirming_) confirming_ = moved(*confirming_);
    for (const IndexPath& deleted : indexPaths)
        --rowCounts_[static_cast<size_t>(deleted.section)];

    const auto dataSource = dataSource_.lock();
    // The data source has to give its counts as they are after the deletion: a section of 5 that
    // loses 2 must now answer 3.
    bool agrees =
        dataSource && dataSource->numberOfSectionsInTableView(*this) == numberOfSections();
    for (int section = 0; agrees && section < numberOfSections(); ++section) {
        agrees =
            dataSource->numberOfRowsInSection(*this, section) == numberOfRowsInSection(section);
    }
    if (!agrees) {
        log("TableView: after the deletion the data source's rows differ from the table's; "
            "reloading");
        // Falls back on the data source's counts, at the price of the selection and the cells just
        // moved.
        reloadData();
        return;
    }
    // The rows below move up as the deleted ones fade.
    ViewAnimation::animate(fade ? kRowAnimationDuration : 0.0, 0, 0, [this] {
        // Shorter content may force the offset back. Doing that in the same block as the layout
        // lets the scrolling and the rows move together.
        setContentOffset(contentOffset());
        layoutCells();
    });
    setNeedsDisplay();
}

}  // namespace platform

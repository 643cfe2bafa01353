/*
 * Keeps a table row's labels, accessory and delete buttons in step with three flags: selected,
 * editing and confirming a deletion. The setters change a flag, then recompute everything that
 * depends on it: applyTextColors() for the text, layoutContent() for frames and visibility. Both
 * work from the current state alone, so they can run again at any time. Taps on the delete buttons
 * go to the table through tableView_.
 */
#include "platform/ui/table_view_cell.h"

#include <algorithm>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_editing_controls.h"

namespace platform {
namespace {

constexpr double kMargin = 10.0;
constexpr double kGap = 6.0;
// Added to kMargin, this starts the text at kSide + 14. The delete control ends at kSide + 6,
// which leaves 8 between them.
constexpr double kEditingIndent = DeleteControl::kSide + 4.0;
constexpr double kSubtitleTextHeight = 22.0;
constexpr double kSubtitleDetailHeight = 18.0;
const TextStyle kDefaultFont{"Helvetica-Bold", 20};
const TextStyle kSubtitleFont{"Helvetica-Bold", 18};
const TextStyle kDetailFont{"Helvetica", 14};
constexpr Color kSelectedTop = Color::rgba(0.02, 0.55, 0.96);
constexpr Color kSelectedBottom = Color::rgba(0.0, 0.37, 0.87);
constexpr Color kDetailColor = Color::gray(0.5);

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View({0, 0, 320, TableView::kDefaultRowHeight}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      textLabel_(std::make_shared<Label>()),
      deleteControl_(std::make_shared<DeleteControl>()),
      deleteButton_(std::make_shared<DeleteConfirmationButton>()) {
    textLabel_->setFont(style == TableViewCellStyle::subtitle ? kSubtitleFont : kDefaultFont);
    addSubview(textLabel_);
    if (style == TableViewCellStyle::subtitle) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(kDetailFont);
        addSubview(detailTextLabel_);
    }
    deleteControl_->setHidden(true);
    // The cell holds the button and the button its action, so capturing a shared pointer to the
    // cell would make a cycle. While no table is set, a tap does nothing.
    deleteControl_->setAction([this](Button&) {
        if (tableView_) tableView_->deleteControlTapped(*this);
    });
    addSubview(deleteControl_);
    deleteButton_->setHidden(true);
    deleteButton_->setAction([this](Button&) {
        if (tableView_) tableView_->deleteConfirmed(*this);
    });
    addSubview(deleteButton_);
    // setSelected() returns early when nothing changes, so the unselected colours have to be
    // applied once here.
    applyTextColors();
    layoutContent();
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // The old view has to go before its pointer is overwritten, or it would stay behind as a
    // subview. A null view just empties the place.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    layoutContent();
}

void TableViewCell::setSelected(bool selected, bool) {
    if (selected == selected_) return;
    selected_ = selected;
    applyTextColors();
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    // A confirmation never outlasts editing mode; prepareForReuse() relies on this to clear it.
    if (!editing) showsDeleteConfirmation_ = false;
    layoutContent();
}

void TableViewCell::setShowsDeleteConfirmation(bool shows) {
    // A request outside editing mode counts as false, so setEditing()'s early return cannot leave
    // a confirmation showing.
    showsDeleteConfirmation_ = shows && editing_;
    layoutContent();
}

void TableViewCell::prepareForReuse() {
    setSelected(false, false);
    setEditing(false, false);
}

void TableViewCell::applyTextColors() {
    textLabel_->setTextColor(selected_ ? Color::whiteColor() : Color::blackColor());
    if (detailTextLabel_) {
        detailTextLabel_->setTextColor(selected_ ? Color::whiteColor() : kDetailColor);
    }
}

void TableViewCell::layoutContent() {
    const Rect b = bounds();
    deleteControl_->setHidden(!editing_);
    deleteControl_->setFrame(
        {kGap, b.midY() - DeleteControl::kSide / 2, DeleteControl::kSide, DeleteControl::kSide});
    deleteButton_->setHidden(!showsDeleteConfirmation_);
    const Size confirmation = DeleteConfirmationButton::kSize;
    deleteButton_->setFrame({b.maxX() - kMargin - confirmation.width,
                             b.midY() - confirmation.height / 2, confirmation.width,
                             confirmation.height});

    const double left = kMargin + (editing_ ? kEditingIndent : 0.0);
    double right = b.maxX() - kMargin;
    if (accessoryView_) {
        accessoryView_->setHidden(editing_);
        const Size size = accessoryView_->bounds().size;
        accessoryView_->setFrame(
            {b.maxX() - kMargin - size.width, b.midY() - size.height / 2, size.width, size.height});
        // In a row 320 wide, an accessory 20 wide starts at 290 and the text ends at 284. In
        // editing mode the accessory is hidden and the text may run to 310.
        if (!editing_) right = accessoryView_->frame().minX() - kGap;
    }
    // Reads the frame set above, so the button has to be placed first.
    if (showsDeleteConfirmation_) right = deleteButton_->frame().minX() - kGap;

    // In a very narrow row `right` can fall left of `left`; the width then stops at 0.
    const double width = std::max(0.0, right - left);
    if (detailTextLabel_) {
        // Centres both lines as one block 40 high: in a row of 44 the text takes 2 to 24 and the
        // detail 24 to 42.
        const double top = b.midY() - (kSubtitleTextHeight + kSubtitleDetailHeight) / 2;
        textLabel_->setFrame({left, top, width, kSubtitleTextHeight});
        detailTextLabel_->setFrame({left, top + kSubtitleTextHeight, width, kSubtitleDetailHeight});
    } else {
        textLabel_->setFrame({left, 0, width, b.height()});
    }
}

void TableViewCell::draw(DrawingContext& context, const Rect& rect) {
    if (!selected_) return;
    Path band;
    band.addRect(rect);
    context.fillPathWithLinearGradient(band, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()},
                                       {{0.0, kSelectedTop}, {1.0, kSelectedBottom}});
}

}  // namespace platform

#pragma once

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace platform {

class DeleteConfirmationButton;
class DeleteControl;
class TableView;

// The phone's values.
enum class TableViewCellStyle { defaultStyle = 0, subtitle = 3 };

// One row of a table view: its text, in the subtitle style with a smaller grey line of detail
// below it, and an accessory view at its right edge. A selected cell is drawn blue with white
// text. In editing mode the cell shows the delete control at its left and hides its accessory
// view; once the control is tapped it shows the "Delete" button at its right, a tap on which has
// the table ask its data source to delete the row. Cells are made by the table's data source and
// handed out again, for any row, from the table's reuse pool. Main thread only.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    Label& textLabel() const { return *textLabel_; }
    // Only in the subtitle style; nullptr in the default style.
    Label* detailTextLabel() const { return detailTextLabel_.get(); }

    // Placed at the right edge, centred vertically, at its own size.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated);
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    bool showsDeleteConfirmation() const { return showsDeleteConfirmation_; }

    // Called as the table takes the cell back to hand it out again: it is no longer selected,
    // editing or confirming a deletion.
    virtual void prepareForReuse();

    // The tappable parts of editing mode (for tests to find).
    const DeleteControl& deleteControl() const { return *deleteControl_; }
    const DeleteConfirmationButton& deleteConfirmationButton() const { return *deleteButton_; }

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    void layoutSubviews() override { layoutContent(); }

private:
    friend class TableView;
    void setShowsDeleteConfirmation(bool shows);
    void layoutContent();
    void applyTextColors();

    const TableViewCellStyle style_;
    const std::string reuseIdentifier_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<DeleteControl> deleteControl_;
    std::shared_ptr<DeleteConfirmationButton> deleteButton_;
    bool selected_ = false;
    bool editing_ = false;
    bool showsDeleteConfirmation_ = false;
    TableView* tableView_ = nullptr;  // the table showing the cell; set and cleared by it
};

}  // namespace platform

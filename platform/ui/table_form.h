#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/table_view.h"

namespace platform {

class TableFormModel;

// What a bound section of a form reads and writes: numbers under names (a switch writes 0 or 1,
// a segmented control the index of the picked segment).
class FormBoundObject {
public:
    virtual ~FormBoundObject() = default;
    virtual int valueForKey(std::string_view key) const = 0;
    virtual void setValueForKey(std::string_view key, int value) = 0;
};

// One row of a bound section: the property it shows and its control.
struct FormProperty {
    enum class Control { switchControl, segmentedControl };
    std::string key;
    std::string title;
    Control control = Control::switchControl;
    std::vector<std::string> segments;  // a segmented control's titles
};
// The properties that get rows, in row order.
using FormDefinition = std::vector<FormProperty>;

// A row of a plain section: its text and its accessory.
struct FormCell {
    enum class Accessory { none, disclosureIndicator };
    std::string text;
    Accessory accessory = Accessory::none;
};

// Hears what the user does with the form.
class TableFormModelDelegate {
public:
    virtual ~TableFormModelDelegate() = default;
    // After a control's new value has been written into its bound property.
    virtual void tableViewModelValueChanged(TableFormModel& model, IndexPath indexPath) = 0;
    virtual void tableViewModelDidSelectRow(TableFormModel& model, IndexPath indexPath) = 0;
};

// A form on a table view: plain sections of text cells, and sections bound to an object's
// properties with a switch or a segmented control per row, each with an optional footer. It
// becomes the table's data source and delegate. A switch shows on when its property is not 0; a
// segmented control selects the segment of its property's number. A user's change writes the
// new value into the property first, then tells the delegate. Main thread only.
class TableFormModel final : public TableViewDataSource,
                             public TableViewDelegate,
                             public std::enable_shared_from_this<TableFormModel> {
public:
    static std::shared_ptr<TableFormModel> make(std::shared_ptr<TableView> tableView,
                                                std::weak_ptr<TableFormModelDelegate> delegate);
    TableFormModel(std::shared_ptr<TableView> tableView,
                   std::weak_ptr<TableFormModelDelegate> delegate);

    void addPlainSection(std::vector<FormCell> cells, std::string footer = {});
    void addBoundSection(std::shared_ptr<FormBoundObject> object, FormDefinition definition,
                         std::string footer = {});

    const std::shared_ptr<TableView>& tableView() const { return tableView_; }

    int numberOfSectionsInTableView(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                         IndexPath indexPath) override;
    std::string titleForFooterInSection(TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) override;

private:
    struct Section {
        std::vector<FormCell> cells;
        std::shared_ptr<FormBoundObject> object;
        FormDefinition definition;
        std::string footer;
        int rows() const { return static_cast<int>(object ? definition.size() : cells.size()); }
    };
    std::shared_ptr<TableViewCell> makeCell(IndexPath indexPath);
    void changed(IndexPath indexPath, int value);
    void added();

    const std::shared_ptr<TableView> tableView_;
    const std::weak_ptr<TableFormModelDelegate> delegate_;
    std::vector<Section> sections_;
};

}  // namespace platform

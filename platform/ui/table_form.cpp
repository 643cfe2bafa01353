/*
 * Fills a table with a form made of sections: fixed text rows, or rows whose controls show and
 * change a bound object's properties. The table asks for counts, footers and cells;
 * cellForRowAtIndexPath() takes the row's cell from the pool or has makeCell() build it, then sets
 * its control from the object. The other way, a control's action calls changed(), which writes to
 * the object and tells the delegate. Forms are created through make(), since the constructor alone
 * does not connect the table.
 */
#include "platform/ui/table_form.h"

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/graphics/text.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch_control.h"

namespace platform {
namespace {

constexpr Size kSegmentedSize{156, 30};
const TextStyle kRowFont{"Helvetica-Bold", 17};

// The chevron at the right of a row that opens something.
class DisclosureIndicator final : public View {
public:
    DisclosureIndicator() : View({0, 0, 10, 14}) {}

protected:
    void draw(DrawingContext& context, const Rect&) override {
        Path chevron;
        chevron.moveTo({2, 1});
        chevron.lineTo({8, 7});
        chevron.lineTo({2, 13});
        context.setStrokeColor(Color::gray(0.5));
        context.setLineWidth(2.5);
        context.strokePath(chevron);
    }
};

// Section 1, row 2 gives form.1.2. As no two rows share an identifier, a pooled cell already has
// the right title, control and captured index path.
std::string reuseIdentifier(IndexPath indexPath) {
    return "form." + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row);
}

}  // namespace

std::shared_ptr<TableFormModel> TableFormModel::make(
    std::shared_ptr<TableView> tableView, std::weak_ptr<TableFormModelDelegate> delegate) {
    // The model owns the table, but the table takes its data source and delegate as weak pointers.
    // The caller must therefore keep the returned model alive, or the table loses both.
    auto model = std::make_shared<TableFormModel>(tableView, std::move(delegate));
    tableView->setDataSource(model);
    tableView->setDelegate(model);
    return model;
}

TableFormModel::TableFormModel(std::shared_ptr<TableView> tableView,
                               std::weak_ptr<TableFormModelDelegate> delegate)
    : tableView_(std::move(tableView)), delegate_(std::move(delegate)) {}

void TableFormModel::addPlainSection(std::vector<FormCell> cells, std::string footer) {
    // The null object is what marks a section as plain; rows() and the cell methods test for it.
    sections_.push_back({std::move(cells), nullptr, {}, std::move(footer)});
    added();
}

void TableFormModel::addBoundSection(std::shared_ptr<FormBoundObject> object,
                                     FormDefinition definition, std::string footer) {
    // The object must not be null: the section would then count as a plain one without rows.
    sections_.push_back({{}, std::move(object), std::move(definition), std::move(footer)});
    added();
}

void TableFormModel::added() {
    // Reloads the whole table for each added section, which also drops its selection.
    tableView_->reloadData();
}

int TableFormModel::numberOfSectionsInTableView(TableView&) {
    return static_cast<int>(sections_.size());
}

int TableFormModel::numberOfRowsInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return sections_[static_cast<size_t>(section)].rows();
}

std::string TableFormModel::titleForFooterInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
    return sections_[static_cast<size_t>(section)].footer;
}

std::shared_ptr<TableViewCell> TableFormModel::cellForRowAtIndexPath(TableView& tableView,
                                                                     IndexPath indexPath) {
    // Each row has a cell of its own, which comes back from the pool for that row alone.
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier(indexPath));
    if (!cell) cell = makeCell(indexPath);
    // The index path must name an existing row; unlike the count and footer methods, this one does
    // not check it.
    const Section& section = sections_[static_cast<size_t>(indexPath.section)];
    if (section.object) {
        const FormProperty& property = section.definition[static_cast<size_t>(indexPath.row)];
        // Read each time the table asks for the cell, so a pooled cell shows the present value and
        // not the one it had when it left sight.
        const int value = section.object->valueForKey(property.key);
        if (auto control = std::dynamic_pointer_cast<Switch>(cell->accessoryView())) {
            // Setting a control from the program does not call its action, so showing a value
            // never writes it back.
            control->setOn(value != 0, false);
        } else if (auto segments =
                       std::dynamic_pointer_cast<SegmentedControl>(cell->accessoryView())) {
            // A number that names no segment, such as 5 with three segments, leaves none selected.
            segments->setSelectedSegmentIndex(value);
        }
    }
    return cell;
}

std::shared_ptr<TableViewCell> TableFormModel::makeCell(IndexPath indexPath) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::defaultStyle,
                                                reuseIdentifier(indexPath));
    cell->textLabel().setFont(kRowFont);
    const Section& section = sections_[static_cast<size_t>(indexPath.section)];
    // The model owns the table, and the table its cells and their controls. An action that owned
    // the model would close that circle and keep them all alive.
    std::weak_ptr<TableFormModel> weak = weak_from_this();
    if (!section.object) {
        const FormCell& plain = section.cells[static_cast<size_t>(indexPath.row)];
        cell->textLabel().setText(plain.text);
        if (plain.accessory == FormCell::Accessory::disclosureIndicator)
            cell->setAccessoryView(std::make_shared<DisclosureIndicator>());
        return cell;
    }
    const FormProperty& property = section.definition[static_cast<size_t>(indexPath.row)];
    cell->textLabel().setText(property.title);
    if (property.control == FormProperty::Control::switchControl) {
        // The control starts without the property's value; cellForRowAtIndexPath() sets it for new
        // and pooled cells alike.
        auto control = std::make_shared<Switch>();
        control->setAction([weak, indexPath](Switch& flipped) {
            if (auto self = weak.lock()) self->changed(indexPath, flipped.isOn() ? 1 : 0);
        });
        cell->setAccessoryView(control);
    } else {
        auto control =
            std::make_shared<SegmentedControl>(property.segments, Rect{{0, 0}, kSegmentedSize});
        control->setAction([weak, indexPath](SegmentedControl& picked) {
            if (auto self = weak.lock()) self->changed(indexPath, picked.selectedSegmentIndex());
        });
        cell->setAccessoryView(control);
    }
    return cell;
}

void TableFormModel::changed(IndexPath indexPath, int value) {
    // Only controls of bound rows lead here, so the section's object is set.
    const Section& section = sections_[static_cast<size_t>(indexPath.section)];
    section.object->setValueForKey(section.definition[static_cast<size_t>(indexPath.row)].key,
                                   value);
    // The write stands even when the delegate is gone.
    if (auto delegate = delegate_.lock()) delegate->tableViewModelValueChanged(*this, indexPath);
}

void TableFormModel::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
    if (auto delegate = delegate_.lock()) delegate->tableViewModelDidSelectRow(*this, indexPath);
}

}  // namespace platform

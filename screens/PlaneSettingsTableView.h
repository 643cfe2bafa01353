#pragma once

#include <memory>
#include <string>

#include "platform/net/default_headers.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/table_form.h"
#include "platform/ui/view_controller.h"

class ksSettingsManager;

// The settings screen: a grouped table with "Open Help", the switches of Move Planes, Auto
// Refresh and Show User Location, the segments of Show on map and Map Type, and "Facebook
// Logout" with the program's name and version below it. A change goes into the settings store
// at once; the screen then writes the changed section's settings into the user defaults in
// their stored forms, posts "com.quillane.kssettingschange" and writes the defaults out. The map
// screen presents a new one each time; it dismisses itself by its close button. Main thread.
class PlaneSettingsTableView final : public platform::ViewController,
                                     public platform::TableFormModelDelegate {
public:
    static constexpr const char* kLayoutName = "PlaneSettingsTableView";
    static constexpr const char* kMapTypeNotification = "ksMapType";

    explicit PlaneSettingsTableView(
        std::string layoutName = kLayoutName,
        platform::LocaleEnvironment locale = platform::LocaleEnvironment::current());
    ~PlaneSettingsTableView() override;

    // --- Outlets, connected by the screen's layout ---
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<platform::TableView> view) { tableView_ = std::move(view); }
    const std::shared_ptr<platform::BarButtonItem>& closeButton() const { return closeButton_; }
    void setCloseButton(std::shared_ptr<platform::BarButtonItem> item) {
        closeButton_ = std::move(item);
    }
    const std::shared_ptr<platform::TableFormModel>& tableViewModel() const {
        return tableViewModel_;
    }

    // Builds the form over the settings store and starts observing the logout.
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(
        platform::InterfaceOrientation orientation) const override;

    void tableViewModelValueChanged(platform::TableFormModel& model,
                                    platform::IndexPath indexPath) override;
    void tableViewModelDidSelectRow(platform::TableFormModel& model,
                                    platform::IndexPath indexPath) override;

    // Presents the help page over this screen, in the user's first language.
    void showHelp();
    void closePress();

private:
    const platform::LocaleEnvironment locale_;
    std::shared_ptr<platform::TableFormModel> tableViewModel_;
    ksSettingsManager* settingsObject_ = nullptr;
    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<platform::BarButtonItem> closeButton_;
};

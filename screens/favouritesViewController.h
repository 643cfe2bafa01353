#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/managed_object_context.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/gradient_button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "screens/Event.h"
#include "screens/FavoritesViewDelegate.h"

// The bookmarks screen: the user's bookmarks sorted by name, each with its coordinates and a
// button that makes it the home location the map opens on at the next start. Choosing one has
// the delegate show it on the map and closes the screen; in editing mode bookmarks are deleted;
// the button below the list clears the home location. Shown in a navigation controller, which
// it dismisses itself. Main thread only.
class favouritesViewController final : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
public:
    static constexpr const char* kLayoutName = "favouritesViewController";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kNoticeSeconds = 2.0;

    explicit favouritesViewController(std::string layoutName = kLayoutName);
    ~favouritesViewController() override;

    // --- Set by the map screen before it presents the screen ---
    void setDelegate(std::weak_ptr<FavoritesViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<platform::ManagedObjectContext>& managedObjectContext() const {
        return managedObjectContext_;
    }
    void setManagedObjectContext(std::shared_ptr<platform::ManagedObjectContext> context) {
        managedObjectContext_ = std::move(context);
    }

    // --- Outlets, connected by the screen's layout ---
    const std::shared_ptr<platform::TableView>& eventTableView() const { return eventTableView_; }
    void setEventTableView(std::shared_ptr<platform::TableView> table) {
        eventTableView_ = std::move(table);
    }
    const std::shared_ptr<platform::GradientButton>& homeButton() const { return homeButton_; }
    void setHomeButton(std::shared_ptr<platform::GradientButton> button) {
        homeButton_ = std::move(button);
    }

    // The bookmarks shown, one per row; nothing before the view loads and after it unloads.
    const std::optional<std::vector<Event>>& eventsArray() const { return eventsArray_; }
    const std::shared_ptr<platform::BarButtonItem>& closeButton() const { return closeButton_; }
    // The right bar button: Edit, or Done while editing.
    const std::shared_ptr<platform::BarButtonItem>& editButton() const { return editButton_; }

    // --- Lifecycle ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(
        platform::InterfaceOrientation orientation) const override;

    // --- Actions ---
    void closeButtonPress();
    void edit();
    void cancel();
    // A row's home button: makes the bookmark its row shows now the home location.
    void setHomeButtonTapped(platform::Button& sender);
    // The button below the list: the next start opens on the device's position instead.
    void clearHomeLocation();

    // --- The bookmark list ---
    int numberOfSectionsInTableView(platform::TableView& tableView) override;
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
        platform::TableView& tableView, platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView,
                                 platform::IndexPath indexPath) override;
    void commitEditingStyle(platform::TableView& tableView,
                            platform::TableViewCellEditingStyle style,
                            platform::IndexPath indexPath) override;

private:
    void fetchEvents();
    const Event* eventAt(platform::IndexPath indexPath) const;
    std::shared_ptr<platform::Button> makeHomeButton();

    std::weak_ptr<FavoritesViewDelegate> delegate_;
    std::optional<std::vector<Event>> eventsArray_;
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext_;
    std::shared_ptr<platform::TableView> eventTableView_;
    std::shared_ptr<platform::BarButtonItem> closeButton_;
    std::shared_ptr<platform::BarButtonItem> editButton_;
    std::shared_ptr<platform::GradientButton> homeButton_;
};

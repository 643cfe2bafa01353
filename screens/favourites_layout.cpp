/*
 * Builds the view tree of the bookmarks screen and registers the builder under the controller's
 * layout name. The builder takes the controller as its owner, makes it the table's data source and
 * delegate, and gives the table and the button back through the outlet setters.
 */
#include "screens/favourites_layout.h"

#include "platform/ui/layout_registry.h"
#include "platform/ui/screen.h"
#include "screens/favouritesViewController.h"

using namespace platform;

namespace {

constexpr double kPanelHeight = 60.0;
constexpr double kButtonMargin = 20.0;
constexpr double kButtonHeight = 40.0;

// The cast to a reference throws std::bad_cast when the owner is another kind of controller.
std::shared_ptr<View> buildFavouritesScreen(ViewController& owner) {
    auto& screen = dynamic_cast<favouritesViewController&>(owner);
    const Rect bounds = Screen::bounds();
    auto root = std::make_shared<View>(bounds);
    root->setBackgroundColor(Color::whiteColor());

    auto table =
        std::make_shared<TableView>(Rect{0, 0, bounds.width(), bounds.height() - kPanelHeight});
    table->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    auto self = std::static_pointer_cast<favouritesViewController>(screen.shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    root->addSubview(table);

    auto panel = std::make_shared<View>(
        Rect{0, bounds.height() - kPanelHeight, bounds.width(), kPanelHeight});
    panel->setBackgroundColor(Color::gray(0.85));
    panel->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    // With bounds 320 wide the button is 320 - 2 * 20 = 280 wide, and (60 - 40) / 2 = 10 centres
    // it in the panel's height.
    auto home =
        std::make_shared<GradientButton>(Rect{kButtonMargin, (kPanelHeight - kButtonHeight) / 2,
                                              bounds.width() - 2 * kButtonMargin, kButtonHeight});
    home->setAutoresizingMask(kFlexibleWidth);
    home->setAction([&screen](Button&) { screen.clearHomeLocation(); });
    panel->addSubview(home);
    root->addSubview(panel);

    screen.setEventTableView(std::move(table));
    screen.setHomeButton(std::move(home));
    return root;
}

}  // namespace

void registerFavouritesLayout() {
    LayoutRegistry::shared().add(favouritesViewController::kLayoutName, buildFavouritesScreen);
}

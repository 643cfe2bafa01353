/*
 * Builds the view trees of four screens and registers each builder under its controller's layout
 * name. A builder casts the owner to its controller, creates the views, ties the buttons to the
 * controller's actions and finally hands over the parts through the outlet setters. The web page,
 * settings and advertisement screens share rootWithBottomToolbar and put their content in the area
 * from aboveToolbar. The bookmarks screen has a panel with a button in place of the toolbar.
 */
#include "screens/screen_layouts.h"

#include "platform/foundation/localized.h"
#include "platform/ui/gradient_button.h"
#include "platform/ui/layout_registry.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"
#include "screens/PlaneSettingsTableView.h"
#include "screens/WebViewController.h"
#include "screens/favouritesViewController.h"
#include "screens/ksAdViewController.h"

using namespace platform;

namespace {

constexpr const char* kBackArrow = "\u25C0";
constexpr const char* kForwardArrow = "\u25B6";

// The screen's root view and the toolbar along its bottom, holding `items`.
std::shared_ptr<View> rootWithBottomToolbar(std::vector<std::shared_ptr<BarButtonItem>> items) {
    const Rect bounds = Screen::bounds();
    auto root = std::make_shared<View>(bounds);
    root->setBackgroundColor(Color::blackColor());
    auto toolbar = std::make_shared<Toolbar>(
        Rect{0, bounds.height() - Toolbar::kHeight, bounds.width(), Toolbar::kHeight});
    toolbar->setBarStyle(BarStyle::black);
    // The width follows the root view and the flexible top margin takes up changes in height, so
    // the toolbar stays at the bottom edge.
    toolbar->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    toolbar->setItems(std::move(items));
    root->addSubview(toolbar);
    return root;
}

// Uses the same bounds and toolbar height as rootWithBottomToolbar, so content and toolbar meet
// without gap or overlap; a change to one has to be made in the other.
Rect aboveToolbar() {
    const Rect bounds = Screen::bounds();
    return {0, 0, bounds.width(), bounds.height() - Toolbar::kHeight};
}

std::shared_ptr<View> buildWebPageScreen(ViewController& owner) {
    // Throws std::bad_cast when the layout is built for another kind of controller, as do the
    // casts in the other builders.
    auto& screen = dynamic_cast<WebViewController&>(owner);
    using Style = BarButtonItemStyle;
    auto back = std::make_shared<BarButtonItem>(kBackArrow, Style::plain,
                                                [&screen](BarButtonItem&) { screen.goBack(); });
    auto forward = std::make_shared<BarButtonItem>(
        kForwardArrow, Style::plain, [&screen](BarButtonItem&) { screen.goForward(); });
    auto close = std::make_shared<BarButtonItem>(
        localized("Close"), Style::done, [&screen](BarButtonItem&) { screen.closePress(); });
    // The flexible space pushes Close to the right end. The list gets copies of the pointers, so
    // the local ones can still be moved into the outlets below.
    auto root = rootWithBottomToolbar(
        {back, forward, std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace),
         close});

    auto webView = std::make_shared<WebView>(aboveToolbar());
    webView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    // shared_from_this needs a controller that a shared_ptr already owns, so a layout cannot be
    // built for one on the stack.
    webView->setDelegate(std::static_pointer_cast<WebViewController>(screen.shared_from_this()));
    // Index 0 puts the page behind the toolbar, which is already in the root view.
    root->insertSubview(webView, 0);

    screen.setWebView(std::move(webView));
    screen.setBackButton(std::move(back));
    screen.setForwardButton(std::move(forward));
    screen.setCloseButton(std::move(close));
    return root;
}

std::shared_ptr<View> buildSettingsScreen(ViewController& owner) {
    auto& screen = dynamic_cast<PlaneSettingsTableView&>(owner);
    auto close =
        std::make_shared<BarButtonItem>(localized("Close"), BarButtonItemStyle::done,
                                        [&screen](BarButtonItem&) { screen.closePress(); });
    auto root = rootWithBottomToolbar(
        {std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace), close});
    // No data source or delegate is set in this builder; the table is only placed and handed over.
    auto table = std::make_shared<TableView>(aboveToolbar(), TableViewStyle::grouped);
    table->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    root->insertSubview(table, 0);
    screen.setTableView(std::move(table));
    screen.setCloseButton(std::move(close));
    return root;
}

std::shared_ptr<View> buildAdScreen(ViewController& owner) {
    auto& screen = dynamic_cast<ksAdViewController&>(owner);
    using Style = BarButtonItemStyle;
    auto close = std::make_shared<BarButtonItem>(
        localized("Close"), Style::bordered, [&screen](BarButtonItem&) { screen.closePress(); });
    // Starts disabled; the timer in ksAdViewController::viewDidLoad enables it through the
    // closeButton outlet, so that outlet has to be this same item.
    close->setEnabled(false);
    auto store =
        std::make_shared<BarButtonItem>(localized("View in Store"), Style::done,
                                        [&screen](BarButtonItem&) { screen.storePress(); });
    auto root = rootWithBottomToolbar(
        {close, std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace), store});

    // Stays without a picture here, since the controller sets it in viewDidAppear, when the
    // advertisement's number is read.
    auto picture = std::make_shared<ImageView>();
    picture->setFrame(aboveToolbar());
    picture->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    root->insertSubview(picture, 0);

    screen.setCloseButton(std::move(close));
    screen.setAdImage(std::move(picture));
    return root;
}

// The bookmarks screen's panel below the list, holding the home button.
constexpr double kPanelHeight = 60.0;
// The margin is left on both sides of the button; its height has to stay below the panel's, as
// half the difference becomes the space above it.
constexpr double kButtonMargin = 20.0;
constexpr double kButtonHeight = 40.0;

std::shared_ptr<View> buildFavouritesScreen(ViewController& owner) {
    auto& screen = dynamic_cast<favouritesViewController&>(owner);
    const Rect bounds = Screen::bounds();
    auto root = std::make_shared<View>(bounds);
    root->setBackgroundColor(Color::whiteColor());

    auto table =
        std::make_shared<TableView>(Rect{0, 0, bounds.width(), bounds.height() - kPanelHeight});
    table->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    auto self = std::static_pointer_cast<favouritesViewController>(screen.shared_from_this());
    // The table asks the controller for its rows and reports selection and deletion to it, so both
    // roles go to the same object.
    table->setDataSource(self);
    table->setDelegate(self);
    root->addSubview(table);

    auto panel = std::make_shared<View>(
        Rect{0, bounds.height() - kPanelHeight, bounds.width(), kPanelHeight});
    panel->setBackgroundColor(Color::gray(0.85));
    panel->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    // For bounds 400 wide the button starts at 20 and is 360 wide, with (60 - 40) / 2 = 10 above
    // and below it.
    auto home =
        std::make_shared<GradientButton>(Rect{kButtonMargin, (kPanelHeight - kButtonHeight) / 2,
                                              bounds.width() - 2 * kButtonMargin, kButtonHeight});
    home->setAutoresizingMask(kFlexibleWidth);
    home->setAction([&screen](Button&) { screen.clearHomeLocation(); });
    panel->addSubview(home);
    root->addSubview(panel);

    // The moves come last because they empty the local pointers, which the calls above still need.
    screen.setEventTableView(std::move(table));
    screen.setHomeButton(std::move(home));
    return root;
}

}  // namespace

// The names are the controllers' own constants; for the advertisement and bookmarks screens they
// are also the constructors' default, so a controller made without a name uses the one registered
// here.
void registerScreenLayouts() {
    LayoutRegistry::shared().add(WebViewController::kLayoutName, buildWebPageScreen);
    LayoutRegistry::shared().add(PlaneSettingsTableView::kLayoutName, buildSettingsScreen);
    LayoutRegistry::shared().add(ksAdViewController::kLayoutName, buildAdScreen);
    LayoutRegistry::shared().add(favouritesViewController::kLayoutName, buildFavouritesScreen);
}

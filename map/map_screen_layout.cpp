/*
 * Builds the map screen's views in code and connects them to their controller. Registration stores
 * the builder under the layout's name; the builder receives the owning controller, assembles the
 * view tree and points the buttons and the long press at the controller's methods. The parts the
 * controller needs are handed over last, and the root view is returned.
 */
#include "map/map_screen_layout.h"

#include "map/ksMapView.h"
#include "map/mapViewController.h"
#include "platform/foundation/localized.h"
#include "platform/ui/layout_registry.h"
#include "platform/ui/long_press_gesture_recognizer.h"
#include "platform/ui/screen.h"

using namespace platform;

namespace {

constexpr double kLabelHeight = 18;

std::shared_ptr<Label> bottomLabel(const Rect& frame, TextAlignment alignment) {
    auto label = std::make_shared<Label>(frame);
    label->setFont({"Helvetica-Bold", 12});
    label->setTextColor(Color::gray(0.1));
    label->setTextAlignment(alignment);
    // The flexible top margin keeps the label at the bottom edge when the height changes.
    label->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    return label;
}

std::shared_ptr<View> buildMapScreen(ViewController& owner) {
    // A reference cast throws std::bad_cast if this layout is built for another kind of
    // controller.
    auto& screen = dynamic_cast<mapViewController&>(owner);
    const Rect bounds = Screen::bounds();
    auto root = std::make_shared<View>(bounds);

    auto map = std::make_shared<ksMapView>();
    map->setFrame(bounds);
    map->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    // Added first, so that the toolbar and labels lie above the map.
    root->addSubview(map);

    auto toolbar = std::make_shared<Toolbar>(Rect{{0, 0}, {bounds.size.width, Toolbar::kHeight}});
    toolbar->setBarStyle(BarStyle::blackTranslucent);
    toolbar->setAutoresizingMask(kFlexibleWidth | kFlexibleBottomMargin);
    using Style = BarButtonItemStyle;
    // The button handlers hold a plain reference: they do not keep the controller alive and must
    // not run after it is destroyed.
    auto settings =
        std::make_shared<BarButtonItem>(localized("Settings"), Style::bordered,
                                        [&screen](BarButtonItem&) { screen.settingsPress(); });
    auto refresh = std::make_shared<BarButtonItem>(
        BarButtonSystemItem::refresh, [&screen](BarButtonItem&) { screen.refreshPress(); });
    refresh->setStyle(Style::bordered);
    auto bookmarks = std::make_shared<BarButtonItem>(
        BarButtonSystemItem::bookmarks, [&screen](BarButtonItem&) { screen.favPress(); });
    bookmarks->setStyle(Style::bordered);
    // The picture of the extra toolbar's state: down while it waits above the screen.
    auto more = BarButtonItem::withImageNamed("down.png", Style::bordered,
                                              [&screen](BarButtonItem&) { screen.morePress(); });
    toolbar->setItems({settings,
                       std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace), refresh,
                       bookmarks, more});
    root->addSubview(toolbar);

    // Leaves 4 points below the labels: on a screen 480 high they span 458 to 476.
    const double labelTop = bounds.size.height - kLabelHeight - 4;
    auto count = bottomLabel({{6, labelTop}, {200, kLabelHeight}}, TextAlignment::left);
    // 126 is the width of 120 plus a 6 point inset, matching the count label's inset on the left.
    auto filter = bottomLabel({{bounds.size.width - 126, labelTop}, {120, kLabelHeight}},
                              TextAlignment::right);
    root->addSubview(count);
    root->addSubview(filter);

    root->addGestureRecognizer(
        std::make_shared<LongPressGestureRecognizer>([&screen](GestureRecognizer& press) {
            // A press passes through several states; reacting to the first alone runs the handler
            // once per press.
            if (press.state() == GestureRecognizer::State::began) screen.longPressHandler();
        }));

    // These moves empty the local pointers, so every use of them must come earlier.
    screen.setMapView(std::move(map));
    screen.setTopToolbar(std::move(toolbar));
    screen.setMoreButton(std::move(more));
    screen.setCountLabel(std::move(count));
    screen.setFilterLabel(std::move(filter));
    return root;
}

}  // namespace

void registerMapScreenLayout() {
    LayoutRegistry::shared().add(mapViewController::kLayoutName, buildMapScreen);
}

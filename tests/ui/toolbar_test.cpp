/*
 * Puts bar button items on a toolbar and checks the buttons it makes for them: where they lie,
 * what a tap on them runs and how they follow later changes to their items. Items are the model
 * and buttons the views, matched through buttonForItem. Actions write to the fixture's event log,
 * which the tests empty with take() between steps so that each check sees only new events.
 */
#include "platform/ui/toolbar.h"

#include <gtest/gtest.h>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/ui/button.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

// At scale 1 a side in points is the same number of pixels, so tests can tell images apart by
// size.
Image square(double side) {
    ImageCanvas canvas({side, side}, 1.0);
    canvas.context().fillRect({0, 0, side, side});
    return canvas.image();
}

// A 320-point toolbar across the top of a visible window.
class ToolbarTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        window->addSubview(toolbar);
    }
    std::shared_ptr<BarButtonItem> item(std::string name) {
        // The title is read when the action runs, so the log names the item that was tapped.
        return std::make_shared<BarButtonItem>(std::move(name), BarButtonItemStyle::bordered,
                                               [this](BarButtonItem& i) { log.add(i.title()); });
    }
    // The item must have a button: spaces have none, and the null pointer would be dereferenced.
    // The frame is in the toolbar's coordinates, which equal the window's because the toolbar sits
    // at the origin, so its centre can be tapped directly.
    Rect frameOf(const std::shared_ptr<BarButtonItem>& shown) const {
        return toolbar->buttonForItem(shown.get())->frame();
    }

    std::shared_ptr<Toolbar> toolbar = std::make_shared<Toolbar>(Rect{0, 0, 320, Toolbar::kHeight});
    kxtest::EventLog log;
};

TEST_F(ToolbarTest, FlexibleSpacesShareTheRoomLeftOver) {
    auto left = item("Settings");
    auto middle = item("Refresh");
    auto right = item("More");
    auto flexible = [] {
        return std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace);
    };
    toolbar->setItems({left, flexible(), middle, flexible(), right});
    EXPECT_EQ(toolbar->buttonForItem(toolbar->items()[1].get()), nullptr);
    const Rect l = frameOf(left), m = frameOf(middle), r = frameOf(right);
    EXPECT_LT(l.maxX(), m.minX());
    EXPECT_LT(m.maxX(), r.minX());
    EXPECT_NEAR(l.minX(), 320 - r.maxX(), 1e-9);  // equal margins
    // The two flexible spaces get equal shares, so the gaps match even though the titles differ in
    // width.
    EXPECT_NEAR(m.minX() - l.maxX(), r.minX() - m.maxX(), 1e-9);
    EXPECT_NEAR(l.midY(), Toolbar::kHeight / 2, 1e-9);
}

TEST_F(ToolbarTest, FixedSpaceAndItemWidthAreKept) {
    auto fixed = std::make_shared<BarButtonItem>(BarButtonSystemItem::fixedSpace);
    fixed->setWidth(50);
    auto a = item("A");
    auto b = item("B");
    b->setWidth(80);
    toolbar->setItems({a, fixed, b});
    EXPECT_EQ(frameOf(b).width(), 80);
    // The 50-point space has the usual 8-point gap on both sides, so the buttons stand 50 + 2 * 8
    // = 66 points apart.
    EXPECT_NEAR(frameOf(b).minX() - frameOf(a).maxX(), 50 + 2 * 8, 1e-9);
}

TEST_F(ToolbarTest, TapOnAnItemRunsItsActionUnlessDisabled) {
    auto refresh = item("Refresh");
    auto add = std::make_shared<BarButtonItem>(BarButtonSystemItem::add,
                                               [this](BarButtonItem&) { log.add("add"); });
    toolbar->setItems({refresh, add});
    finger.tap(frameOf(refresh).center());
    finger.tap(frameOf(add).center());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"Refresh", "add"}));
    refresh->setEnabled(false);
    finger.tap(frameOf(refresh).center());
    // The earlier take() emptied the log, so anything here would come from the tap on the disabled
    // item.
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(toolbar->buttonForItem(refresh.get())->isEnabled());
}

TEST_F(ToolbarTest, ChangingAnItemsImageUpdatesItsButtonInPlace) {
    auto more = std::make_shared<BarButtonItem>(square(20), BarButtonItemStyle::bordered,
                                                [this](BarButtonItem& i) {
                                                    // The image changes while the button is still
                                                    // handling its tap. The toolbar must update that
                                                    // button and not replace it, or the button would be
                                                    // destroyed in the middle of its own action.
                                                    i.setImage(square(24));  // as the more button
                                                    log.add("more");
                                                });
    toolbar->setItems({more});
    Button* button = toolbar->buttonForItem(more.get());
    finger.tap(frameOf(more).center());
    EXPECT_EQ(log.take(), std::vector<std::string>{"more"});
    EXPECT_EQ(toolbar->buttonForItem(more.get()), button);
    EXPECT_EQ(button->image()->size(), (Size{24, 24}));
}

TEST_F(ToolbarTest, SystemItemsShowAGlyphAndImagelessItemsStillTakeTaps) {
    auto missing = std::make_shared<BarButtonItem>(std::nullopt, BarButtonItemStyle::bordered,
                                                   [this](BarButtonItem&) { log.add("alarm"); });
    const BarButtonSystemItem systemItems[] = {
        BarButtonSystemItem::add, BarButtonSystemItem::action, BarButtonSystemItem::refresh,
        BarButtonSystemItem::bookmarks, BarButtonSystemItem::organize};
    std::vector<std::shared_ptr<BarButtonItem>> items{missing};
    for (auto systemItem : systemItems)
        items.push_back(std::make_shared<BarButtonItem>(systemItem));
    toolbar->setItems(items);
    // Starts at 1 because item 0 is the one without an image.
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_TRUE(toolbar->buttonForItem(items[i].get())->image()) << i;
    }
    // With neither image nor title to give it a size, the button needs a least width, or there
    // would be nothing to tap.
    EXPECT_GE(frameOf(missing).width(), 30);
    finger.tap(frameOf(missing).center());
    EXPECT_EQ(log.take(), std::vector<std::string>{"alarm"});
}

TEST_F(ToolbarTest, ItemOutlivingItsToolbarCanStillChange) {
    auto kept = item("Kept");
    toolbar->setItems({kept});
    // The window shares ownership of the toolbar, so it has to let go before reset() can destroy
    // it. The item lives on, and changing its title must not reach the toolbar that is gone.
    toolbar->removeFromSuperview();
    toolbar.reset();
    kept->setTitle("Still here");
    EXPECT_EQ(kept->title(), "Still here");
}

}  // namespace
}  // namespace platform

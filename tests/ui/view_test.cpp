/*
 * Exercises views as plain objects, with no drawing and no event queue: geometry, subview order,
 * tag lookup, hit testing, coordinate conversion and autoresizing. Tests build small trees from
 * one helper and keep their own shared pointers, so a view taken out of its tree can still be
 * inspected. Where many inputs share one rule, a table pairs each input with its expected result,
 * and the label, point or mask is added to a failure message to identify the case.
 */
#include "platform/ui/view.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

std::shared_ptr<View> makeView(Rect frame) {
    return std::make_shared<View>(frame);
}

// The frame follows from the centre and the bounds size: its origin is the centre minus half the
// size. Setting one of the three must update the others to keep that true.
TEST(ViewGeometryTest, FrameBoundsAndCenterStayConsistent) {
    struct Case {
        const char* change;
        std::function<void(View&)> apply;
        Rect frame;
        Rect bounds;
        Point center;
    };
    const std::vector<Case> cases = {
        {"as made", [](View&) {}, {10, 20, 100, 50}, {0, 0, 100, 50}, {60, 45}},
        {"frame",
         [](View& v) {
             v.setFrame({0, 0, 40, 30});
         },
         {0, 0, 40, 30},
         {0, 0, 40, 30},
         {20, 15}},
        {"centre",
         [](View& v) {
             // The size stays 100 x 50, so the origin becomes 0 - 50, 0 - 25.
             v.setCenter({0, 0});
         },
         {-50, -25, 100, 50},
         {0, 0, 100, 50},
         {0, 0}},
        {"bounds size keeps the centre",
         [](View& v) {
             // The centre stays at (60, 45), so the origin moves to 60 - 10, 45 - 5.
             v.setBounds({0, 0, 20, 10});
         },
         {50, 40, 20, 10},
         {0, 0, 20, 10},
         {60, 45}},
        {"bounds origin leaves the frame",
         [](View& v) {
             // A bounds origin shifts only the coordinates that subviews are placed in, not the
             // view's place in its superview.
             v.setBounds({5, 5, 100, 50});
         },
         {10, 20, 100, 50},
         {5, 5, 100, 50},
         {60, 45}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh view, so no change carries over to the next.
        auto view = makeView({10, 20, 100, 50});
        c.apply(*view);
        EXPECT_EQ(view->frame(), c.frame) << c.change;
        EXPECT_EQ(view->bounds(), c.bounds) << c.change;
        EXPECT_EQ(view->center(), c.center) << c.change;
    }
}

TEST(ViewTreeTest, AddInsertMoveAndRemoveSubviews) {
    auto parent = makeView({0, 0, 100, 100});
    auto a = makeView({}), b = makeView({}), c = makeView({}), d = makeView({});
    parent->addSubview(a);
    parent->addSubview(c);
    // Index 1 falls between a and c, giving a, b, c; d then goes in just before a. The list runs
    // from back to front, which is why bringing d to the front moves it to the end.
    parent->insertSubview(b, 1);
    parent->insertSubviewBelow(d, a.get());
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{d, a, b, c}));
    EXPECT_EQ(b->superview(), parent.get());

    parent->bringSubviewToFront(d.get());
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c, d}));

    auto other = makeView({});
    other->addSubview(b);  // moves it
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, c, d}));
    EXPECT_EQ(b->superview(), other.get());

    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, d}));
}

// Superviews hold their subviews by shared pointer, so a loop would keep itself alive and a walk
// up the superviews would never end. Both an ancestor and the view itself must be refused, with
// the tree left as it was.
TEST(ViewTreeTest, RefusesToBecomeItsOwnDescendant) {
    auto parent = makeView({});
    auto child = makeView({});
    parent->addSubview(child);
    LogCapture captured;
    child->addSubview(parent);
    parent->addSubview(parent);
    EXPECT_EQ(captured.count("cannot become a subview of itself"), 2u);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_TRUE(child->subviews().empty());
}

// Two views share tag 3. The search enters first's subtree before it reaches second, so nested
// wins from the root, while second finds itself when asked directly.
TEST(ViewTreeTest, ViewWithTagSearchesDepthFirstFromItself) {
    auto root = makeView({});
    auto first = makeView({}), nested = makeView({}), second = makeView({});
    root->setTag(1);
    first->setTag(2);
    nested->setTag(3);
    second->setTag(3);
    root->addSubview(first);
    first->addSubview(nested);
    root->addSubview(second);
    EXPECT_EQ(root->viewWithTag(1), root.get());
    EXPECT_EQ(root->viewWithTag(3), nested.get());
    EXPECT_EQ(second->viewWithTag(3), second.get());
    EXPECT_EQ(root->viewWithTag(4), nullptr);
}

// Only parent is added and removed, yet child's answer changes, because the window is a matter of
// the whole chain above a view.
TEST(ViewTreeTest, WindowIsTheRootWhenItIsAWindow) {
    auto window = std::make_shared<Window>(1.0);
    auto parent = makeView({});
    auto child = makeView({});
    parent->addSubview(child);
    EXPECT_EQ(child->window(), nullptr);
    window->addSubview(parent);
    EXPECT_EQ(child->window(), window.get());
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
}

// root (0,0 300x300) holds panel (50,50 200x200, bounds origin 10,10), which holds button
// (20,20 40x40) and a hidden view and a non-interactive view over it.
class HitTestTest : public testing::Test {
protected:
    // With the panel at 50 and its bounds origin at 10, a root coordinate p is p - 40 inside the
    // panel. The button thus covers 60 to 100 in root, and the non-interactive view 140 to 180.
    // The hidden view is added after the button with the same frame, so it would take the button's
    // touches if hidden views were not skipped.
    void SetUp() override {
        root->addSubview(panel);
        panel->setBounds({10, 10, 200, 200});
        panel->addSubview(button);
        panel->addSubview(hidden);
        panel->addSubview(inert);
        hidden->setHidden(true);
        inert->setUserInteractionEnabled(false);
    }
    std::shared_ptr<View> root = makeView({0, 0, 300, 300});
    std::shared_ptr<View> panel = makeView({50, 50, 200, 200});
    std::shared_ptr<View> button = makeView({20, 20, 40, 40});
    std::shared_ptr<View> hidden = makeView({20, 20, 40, 40});
    std::shared_ptr<View> inert = makeView({100, 100, 40, 40});
};

// Low edges belong to a view and high edges do not, so neighbours that touch never both claim a
// point. A point outside the root gives null, not the root.
TEST_F(HitTestTest, FindsTheDeepestShownInteractiveView) {
    struct Case {
        Point point;  // in root coordinates
        View* expected;
    };
    const Case cases[] = {
        {{5, 5}, root.get()},
        {{60, 60}, button.get()},      // (60,60) is (20,20) in panel's bounds: the button's corner
        {{99.5, 99.5}, button.get()},  // the button's last point
        {{100, 100}, panel.get()},     // just past it
        {{150, 150}, panel.get()},     // over the non-interactive view
        {{260, 260}, root.get()},      // outside the panel
        {{-1, 5}, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(root->hitTest(c.point), c.expected) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(HitTestTest, ConvertsPointsThroughFramesAndBoundsOrigins) {
    // A null view stands for the top of the tree, here root: 0 + 20 - 10 + 50 = 60.
    EXPECT_EQ(button->convertPointToView({0, 0}, nullptr), (Point{60, 60}));
    EXPECT_EQ(button->convertPointToView({0, 0}, panel.get()), (Point{20, 20}));
    EXPECT_EQ(button->convertPointFromView({60, 60}, root.get()), (Point{0, 0}));
    // Siblings convert through their shared panel: (5, 5) in the button is (25, 25) in the panel,
    // and 25 - 100 = -75.
    EXPECT_EQ(inert->convertPointFromView({5, 5}, button.get()), (Point{-75, -75}));
    EXPECT_EQ(button->convertRectToView({1, 2, 3, 4}, nullptr), (Rect{61, 62, 3, 4}));
}

// The parts across are 20, 100 and 80, sharing a growth of 100; the parts down are 10, 40 and 50,
// sharing 40. Flexible parts take shares in proportion to their old sizes and the rest keep
// theirs. With all three flexible across, the left margin gains 100 * 20 / 200 = 10 and the width
// 50.
TEST(AutoresizingTest, FlexiblePartsShareTheChangeOfTheSuperviewsSize) {
    // A 100 x 40 view at (20, 10) in a 200 x 100 superview that grows to 300 x 140.
    const Rect frame{20, 10, 100, 40};
    struct Case {
        AutoresizingMask mask;
        Rect expected;
    };
    const Case cases[] = {
        {kAutoresizingNone, frame},
        {kFlexibleWidth, {20, 10, 200, 40}},
        {kFlexibleLeftMargin, {120, 10, 100, 40}},
        {kFlexibleRightMargin, frame},
        {kFlexibleLeftMargin | kFlexibleWidth | kFlexibleRightMargin,  // the layouts' mask 7
         {20 + 100 * 20 / 200.0, 10, 100 + 100 * 100 / 200.0, 40}},
        {kFlexibleTopMargin | kFlexibleBottomMargin, {20, 10 + 40 * 10 / 60.0, 100, 40}},
        {kFlexibleHeight | kFlexibleBottomMargin, {20, 10, 100, 40 + 40 * 40 / 90.0}},
    };
    for (const auto& c : cases) {
        const Rect actual = autoresizedFrame(frame, {200, 100}, {300, 140}, c.mask);
        EXPECT_NEAR(actual.minX(), c.expected.minX(), 1e-9) << c.mask;
        EXPECT_NEAR(actual.minY(), c.expected.minY(), 1e-9) << c.mask;
        EXPECT_NEAR(actual.width(), c.expected.width(), 1e-9) << c.mask;
        EXPECT_NEAR(actual.height(), c.expected.height(), 1e-9) << c.mask;
    }
}

TEST(AutoresizingTest, ResizingAViewAutoresizesItsSubviews) {
    auto parent = makeView({0, 0, 320, 44});
    auto bar = makeView({0, 0, 320, 44});
    auto fixed = makeView({10, 10, 20, 20});
    bar->setAutoresizingMask(kFlexibleWidth);
    parent->addSubview(bar);
    parent->addSubview(fixed);
    parent->setFrame({0, 0, 480, 44});
    EXPECT_EQ(bar->frame(), (Rect{0, 0, 480, 44}));
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 20, 20}));
    // With autoresizing off the superview shrinks back to 320, but the bar keeps its 480.
    parent->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 320, 44});
    EXPECT_EQ(bar->frame(), (Rect{0, 0, 480, 44}));
}

}  // namespace
}  // namespace platform

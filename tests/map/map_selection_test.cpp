// Selecting annotations on a map in a window: taps, the delegate's calls, the selected view on
// top, and the callout with its accessory.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/map/callout_view.h"
#include "platform/ui/detail_disclosure_button.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"

namespace platform {
namespace {

using kxtest::colorAt;

// An annotation with titles that a test can change.
class TitledPin final : public Annotation {
public:
    TitledPin(Coordinate at, std::string title) : at_(at), title_(std::move(title)) {}

    Coordinate coordinate() const override { return at_; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subtitle_; }
    // Both titles are stored before the notice goes out, so whoever reads them in response gets
    // the new pair.
    void setTitles(std::string title, std::string subtitle) {
        title_ = std::move(title);
        subtitle_ = std::move(subtitle);
        notifyTitlesDidChange();
    }

private:
    Coordinate at_;
    std::string title_;
    std::string subtitle_;
};

// Gives each pin a 20-point square that shows a callout with a detail button, and writes down
// what the map tells it.
class Recorder final : public MapViewDelegate {
public:
    static constexpr Color kSquareColor = Color::rgba(1, 0, 0);
    static constexpr Point kCalloutOffset{0, 5};

    std::shared_ptr<AnnotationView> viewForAnnotation(
        MapView&, const std::shared_ptr<Annotation>& annotation) override {
        // A new view is made on every call. A test can therefore tell a view that was kept from
        // one made again by comparing pointers.
        auto view = std::make_shared<AnnotationView>(annotation, "square");
        view->setFrame({0, 0, 20, 20});
        view->setBackgroundColor(kSquareColor);
        // Read once, when the view is made: changing showsCallouts later has no effect on pins
        // that already have a view.
        view->setCanShowCallout(showsCallouts);
        view->setCalloutOffset(kCalloutOffset);
        view->setRightCalloutAccessoryView(std::make_shared<DetailDisclosureButton>());
        return view;
    }
    void didSelectAnnotationView(MapView&, AnnotationView& view) override {
        log.add("select " + view.annotation()->title());
    }
    void didDeselectAnnotationView(MapView&, AnnotationView& view) override {
        log.add("deselect " + view.annotation()->title());
    }
    void calloutAccessoryControlTapped(MapView&, AnnotationView& view, View& control) override {
        log.add("accessory " + view.annotation()->title());
        // Kept only to compare identity with the callout's accessory; it does not own the control.
        tappedControl = &control;
    }

    bool showsCallouts = true;
    // Taking the entries also empties the log, so each check sees only what happened since the one
    // before.
    kxtest::EventLog log;
    View* tappedControl = nullptr;
};

using Events = std::vector<std::string>;

class MapSelectionTest : public kxtest::MapInWindowTest {
protected:
    void SetUp() override {
        MapInWindowTest::SetUp();
        map->setDelegate(recorder);
    }
    // A pin `dx` points right of the map's centre.
    std::shared_ptr<TitledPin> addPin(const std::string& title, double dx = 0) {
        // The offset is in view points and is turned into a coordinate here, so pins keep their
        // spacing on screen whatever region the map shows.
        const Point centre{map->bounds().midX() + dx, map->bounds().midY()};
        auto pin = std::make_shared<TitledPin>(map->convertPoint(centre), title);
        map->addAnnotation(pin);
        // The annotation's view must exist before a test asks for its frame.
        settle();
        return pin;
    }
    // Needs an annotation that has a view, as the result is dereferenced. Tests hand these numbers
    // straight to the finger and the window, which works while the map and its annotation layer
    // share the window's origin.
    Rect frameOf(const Annotation& annotation) const {
        return map->viewForAnnotation(annotation)->frame();
    }
    Point centreOf(const Annotation& annotation) const {
        const Rect frame = frameOf(annotation);
        return {frame.midX(), frame.midY()};
    }
    // The callout's arrow tip stands at the view's top centre moved by the callout offset.
    void expectCalloutOver(const Annotation& annotation) {
        const auto callout = map->calloutView();
        // In a helper this ends only the helper and marks the test as failed; the calling test
        // carries on.
        ASSERT_TRUE(callout);
        const Rect view = frameOf(annotation);
        EXPECT_DOUBLE_EQ(callout->frame().midX(), view.midX() + Recorder::kCalloutOffset.x);
        // With an offset of 5, the tip lies 5 points below the view's top edge and overlaps it
        // slightly.
        EXPECT_DOUBLE_EQ(callout->frame().maxY(), view.minY() + Recorder::kCalloutOffset.y);
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(MapSelectionTest, ATapSelectsTheTopmostViewUnderTheFingerAndTheBareMapDeselects) {
    // Measured from the centre of "above", this square covers -22 to -2 and the other -10 to 10,
    // so they overlap from -10 to -2. The first tap, at -8, falls on both; the second, at -20,
    // only on "below".
    const auto below = addPin("below", -12);
    const auto above = addPin("above");
    // Where the two squares overlap, the later one is on top.
    finger.tap({centreOf(*above).x - 8, centreOf(*above).y});
    EXPECT_EQ(map->selectedAnnotation(), above);
    EXPECT_EQ(recorder->log.take(), Events{"select above"});

    // The callout of "above" is open, but its tip ends 5 points higher than this tap, so it does
    // not catch it.
    finger.tap({centreOf(*below).x - 8, centreOf(*below).y});
    EXPECT_EQ(map->selectedAnnotation(), below);
    // The old selection is reported as ended before the new one is reported as made.
    EXPECT_EQ(recorder->log.take(), (Events{"deselect above", "select below"}));
    EXPECT_TRUE(map->viewForAnnotation(*below)->isSelected());
    EXPECT_FALSE(map->viewForAnnotation(*above)->isSelected());

    // The same again changes nothing.
    finger.tap({centreOf(*below).x - 8, centreOf(*below).y});
    EXPECT_TRUE(recorder->log.take().empty());

    // Bare map, away from both squares and the callout. The first tap clears the selection; the
    // repeat has nothing to clear and reports nothing.
    finger.tap({20, 400});
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
    EXPECT_EQ(map->calloutView(), nullptr);
    EXPECT_EQ(recorder->log.take(), Events{"deselect below"});
    finger.tap({20, 400});
    EXPECT_TRUE(recorder->log.take().empty());
}

TEST_F(MapSelectionTest, TheSelectedViewIsDrawnOverTheOthersAndStaysOnTop) {
    const auto below = addPin("below", -12);
    const auto above = addPin("above");
    map->selectAnnotation(below, false);
    // On both squares, where "above" would be hit if the selection had not raised the other one.
    const Point overlap{centreOf(*above).x - 8, centreOf(*above).y};
    EXPECT_EQ(window->hitTest(overlap), map->viewForAnnotation(*below).get());
    // A view that comes into view later joins under the selected one.
    addPin("later", -6);
    // The last subview is the topmost, so the selected view must stay last even though "later" was
    // added after it.
    View* layer = map->viewForAnnotation(*below)->superview();
    EXPECT_EQ(layer->subviews().back(), map->viewForAnnotation(*below));
}

TEST_F(MapSelectionTest, TheCalloutStandsAboveTheViewAndMovesWithTheMap) {
    const auto pin = addPin("G-ABCD BA123");
    map->selectAnnotation(pin, true);
    // The selection was asked for with animation, yet the place is checked at once: the frame has
    // to be final from the start.
    expectCalloutOver(*pin);
    const auto callout = map->calloutView();
    EXPECT_EQ(callout->title(), "G-ABCD BA123");
    EXPECT_EQ(callout->subtitle(), "");

    // Drawn over the map: the bubble's white above the red square, which is still shown.
    const Image shot = screen.renderToImage();
    const Rect body = callout->frame();
    EXPECT_TRUE(colorAt(shot, {body.minX() + 4, body.minY() + CalloutView::kBodyHeight / 2},
                        CalloutView::kFillColor));
    // The callout ends 5 points below the square's top and the centre is 10 below it, so the
    // centre stays uncovered.
    EXPECT_TRUE(colorAt(shot, centreOf(*pin), Recorder::kSquareColor));

    const Point before = callout->frame().origin;
    // Moves the finger 30 points right and 40 down. The same callout object has to travel with the
    // map by that much.
    finger.drag({100, 300}, {130, 340});
    settle();
    EXPECT_EQ(map->calloutView(), callout);
    expectCalloutOver(*pin);
    EXPECT_NEAR(callout->frame().origin.x - before.x, 30, 0.5);
    EXPECT_NEAR(callout->frame().origin.y - before.y, 40, 0.5);
    // Selecting from code is reported like a tap, and the drag neither ends the selection nor
    // repeats it.
    EXPECT_TRUE(recorder->log.take() == Events{"select G-ABCD BA123"});
}

TEST_F(MapSelectionTest, TheAccessorysTapReachesTheDelegateAndTheBubbleKeepsTheSelection) {
    const auto pin = addPin("BA123");
    map->selectAnnotation(pin, false);
    // Drops the entry for the selection, so that the next check sees only the tap on the
    // accessory.
    recorder->log.take();
    const auto callout = map->calloutView();
    ASSERT_TRUE(callout && callout->accessory());
    // The accessory sits inside the callout, so its bounds are converted to the window, where the
    // finger taps.
    const Rect accessory =
        callout->accessory()->convertRectToView(callout->accessory()->bounds(), window.get());
    finger.tap({accessory.midX(), accessory.midY()});
    EXPECT_EQ(recorder->log.take(), Events{"accessory BA123"});
    EXPECT_EQ(recorder->tappedControl, callout->accessory().get());

    // Near the bubble's top left corner, off the accessory. The bubble takes the tap: on bare map
    // it would have cleared the selection.
    finger.tap({callout->frame().minX() + 6, callout->frame().minY() + 6});
    EXPECT_TRUE(recorder->log.take().empty());
    EXPECT_EQ(map->selectedAnnotation(), pin);
}

TEST_F(MapSelectionTest, TheCalloutClosesWhenItsAnnotationLeavesTheMap) {
    const auto pin = addPin("BA123");
    map->selectAnnotation(pin, false);
    recorder->log.take();
    map->removeAnnotation(pin);
    // The delegate hears of it during the removal itself, before anything has settled.
    EXPECT_EQ(recorder->log.take(), Events{"deselect BA123"});
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
    EXPECT_EQ(map->calloutView(), nullptr);
    settle();
    EXPECT_FALSE(map->viewForAnnotation(*pin));
}

TEST_F(MapSelectionTest, TheSelectedViewIsKeptOutOfViewAndItsCalloutFollowsItsTitles) {
    const auto pin = addPin("BA123");
    map->selectAnnotation(pin, false);
    const auto view = map->viewForAnnotation(*pin);
    // No settling follows: the notice from the annotation updates the open callout directly.
    pin->setTitles("G-ABCD BA123", "London");
    EXPECT_EQ(map->calloutView()->title(), "G-ABCD BA123");
    EXPECT_EQ(map->calloutView()->subtitle(), "London");

    // Far off and back, the annotation keeps its view and its callout.
    const Coordinate centre = map->centerCoordinate();
    map->setCenterCoordinate({centre.latitude + 15, centre.longitude}, false);
    settle();
    // The delegate makes a new view each time it is asked, so the same pointer proves that this
    // one was never given up while out of sight.
    EXPECT_EQ(map->viewForAnnotation(*pin), view);
    map->setCenterCoordinate(centre, false);
    settle();
    EXPECT_EQ(map->viewForAnnotation(*pin), view);
    expectCalloutOver(*pin);
}

TEST_F(MapSelectionTest, WhatCannotBeSelectedOrShowsNoCallout) {
    const auto pin = addPin("BA123");
    // Not on the map.
    map->selectAnnotation(std::make_shared<TitledPin>(map->centerCoordinate(), "away"), false);
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
    // Deselecting an annotation that is not selected changes nothing and is not reported.
    map->deselectAnnotation(pin, false);
    EXPECT_TRUE(recorder->log.take().empty());

    // Without a title there is no callout, but the selection is made all the same.
    pin->setTitles("", "");
    map->selectAnnotation(pin, false);
    EXPECT_EQ(map->selectedAnnotation(), pin);
    EXPECT_EQ(map->calloutView(), nullptr);
    map->deselectAnnotation(pin, false);

    // Has to come before the pin is added, because the view takes the flag when it is made. This
    // pin has a title, so only the flag keeps its callout away.
    recorder->showsCallouts = false;
    const auto quiet = addPin("quiet", 40);
    map->selectAnnotation(quiet, false);
    EXPECT_EQ(map->selectedAnnotation(), quiet);
    EXPECT_EQ(map->calloutView(), nullptr);
}

}  // namespace
}  // namespace platform

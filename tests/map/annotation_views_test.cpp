/*
 * The tests put pins on a map in a window and check where their views stand, how they stack and
 * which one takes a touch. Most of them follow a glide: a pin moved inside a one-second animation,
 * whose view travels while the test steps the clock with driver.advance. The usual order is to add
 * a pin, settle, start the glide, advance, then draw a frame and compare the view's centre with a
 * point worked out from the map's own conversions. Those conversions follow the current region, so
 * expected points are computed anew after a pan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/map/annotation_layer.h"
#include "platform/ui/animator.h"
#include "platform/ui/view_animation.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"
#include "tests/map/pin.h"

namespace platform {
namespace {

using kxtest::colorAt;
using kxtest::Pin;

// Gives each pin a square view of the next colour.
class SquareMaker final : public MapViewDelegate {
public:
    static constexpr Color kColors[] = {Color::rgba(1, 0, 0), Color::rgba(0, 1, 0),
                                        Color::rgba(0, 0, 1), Color::rgba(1, 1, 0)};

    std::shared_ptr<AnnotationView> viewForAnnotation(
        MapView&, const std::shared_ptr<Annotation>& annotation) override {
        auto view = std::make_shared<AnnotationView>(annotation, "square");
        view->setFrame({0, 0, 20, 20});
        // Colours go by the order in which views are asked for, not by pin: the third view is
        // blue, and a fifth would be red again.
        view->setBackgroundColor(kColors[made++ % std::size(kColors)]);
        return view;
    }
    size_t made = 0;
};

class AnnotationViewsTest : public kxtest::MapInWindowTest {
protected:
    std::shared_ptr<Pin> addPin(Coordinate at) {
        auto pin = std::make_shared<Pin>(at);
        map->addAnnotation(pin);
        return pin;
    }
    // Where the annotation's view stands in a frame drawn now.
    Point shownAt(const Annotation& annotation) {
        // The frame comes first so that the centre read is the one for the clock's present time.
        // The annotation must have a view, as the result is dereferenced unchecked.
        window->renderFrame();
        return map->viewForAnnotation(annotation)->center();
    }
    // Moves the pin inside an animation of one second.
    void glide(Pin& pin, Coordinate to, ViewAnimationOptions options = 0,
               ViewAnimation::Completion completion = {}) {
        // The block holds `to` by reference, so it has to run before glide returns. Positions on
        // the way are compared only at half time, where an easing curve symmetric about its middle
        // agrees with a linear one.
        ViewAnimation::animate(
            1.0, 0.0, options, [&] { pin.moveTo(to); }, std::move(completion));
    }
    // A fraction of 0 gives `a` and 1 gives `b`; nothing is clamped.
    static Point between(Point a, Point b, double fraction) {
        return {a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction};
    }
    // Views stand on whole pixels, within half a pixel of their point.
    static void expectNear(Point actual, Point expected, double tolerance = 0.5) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }

    // The way to `there` is 3 degrees south and 4 degrees east, so a glide that moved along one
    // axis alone would fail.
    const Coordinate here{-30, -20};
    const Coordinate there{-33, -16};
};

TEST_F(AnnotationViewsTest, ViewsStandInZOrderNewOnesOnTop) {
    auto maker = std::make_shared<SquareMaker>();
    map->setDelegate(maker);
    // All three share one coordinate, so their squares cover each other and the colour at the
    // common point tells which is on top. The declarators run left to right, making a red, b green
    // and c blue.
    const auto a = addPin(here), b = addPin(here), c = addPin(here);
    settle();
    const auto viewA = map->viewForAnnotation(*a), viewB = map->viewForAnnotation(*b),
               viewC = map->viewForAnnotation(*c);
    ASSERT_TRUE(viewA && viewB && viewC);
    View* layer = viewA->superview();
    ASSERT_TRUE(layer);
    // Subviews run from back to front, so the last one, viewC, is drawn on top and is hit first.
    EXPECT_EQ(layer->subviews(), (std::vector<std::shared_ptr<View>>{viewA, viewB, viewC}));
    const Point at = map->convertCoordinate(here);
    EXPECT_TRUE(colorAt(screen.renderToImage(), at, SquareMaker::kColors[2]));
    EXPECT_EQ(window->hitTest(at), viewC.get());

    layer->bringSubviewToFront(viewA.get());
    EXPECT_TRUE(colorAt(screen.renderToImage(), at, SquareMaker::kColors[0]));
    EXPECT_EQ(window->hitTest(at), viewA.get());

    // A pan lays the views out again; they keep their order.
    map->setCenterCoordinate(map->convertPoint({170, 240}), false);
    settle();
    // The order set by hand must survive the new layout; going back to the order of adding would
    // give A, B, C.
    EXPECT_EQ(layer->subviews(), (std::vector<std::shared_ptr<View>>{viewB, viewC, viewA}));
    // The pan has moved the coordinate on screen, so `at` is stale and the point is converted
    // again.
    EXPECT_EQ(window->hitTest(map->convertCoordinate(here)), viewA.get());
}

TEST_F(AnnotationViewsTest, APointOffEveryViewHitsTheMap) {
    addPin(here);
    settle();
    EXPECT_EQ(window->hitTest({20, 400}), map.get());
    // The counterpart to the check above: a map that took every touch itself would pass that one
    // and fail here.
    EXPECT_NE(window->hitTest(map->convertCoordinate(here)), map.get());
}

TEST_F(AnnotationViewsTest, TheUserLocationMarkerLiesOverTheViewsAndTakesTouches) {
    const auto pin = addPin(here);
    const auto& user = map->userLocation();
    user->setCoordinate(here);
    map->setShowsUserLocation(true);
    const Point at = map->convertCoordinate(here);
    EXPECT_TRUE(colorAt(screen.renderToImage(), at, MapView::kUserLocationColor));
    const auto marker = map->viewForAnnotation(*user);
    ASSERT_TRUE(marker);
    EXPECT_EQ(window->hitTest(at), marker.get());
    map->setShowsUserLocation(false);
    // The pin's dot shows again at the same point, so it was there under the marker all along.
    EXPECT_TRUE(colorAt(screen.renderToImage(), at, MapView::kAnnotationDotColor));
    EXPECT_FALSE(map->viewForAnnotation(*user));
}

TEST_F(AnnotationViewsTest, AMoveInsideAnAnimationGlidesInMapSpace) {
    const auto pin = addPin(here);
    settle();
    const Point from = map->convertCoordinate(here);
    const Point to = map->convertCoordinate(there);
    glide(*pin, there);
    // No time has passed yet: the pin is found in the visible rect and counts as gliding, but its
    // view still stands at the start.
    EXPECT_EQ(map->annotationsInMapRect(map->baseVisibleMapRect().inset(1, 1)).size(), 1u);
    EXPECT_TRUE(map->isGliding(*pin));
    expectNear(shownAt(*pin), from);

    driver.advance(0.5);
    const Image halfway = screen.renderToImage();
    const MapPoint a = mapPointForCoordinate(here), b = mapPointForCoordinate(there);
    // The middle is taken in map points, not degrees, since a projection need not space latitudes
    // evenly.
    const MapPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    expectNear(shownAt(*pin), map->convertCoordinate(coordinateForMapPoint(middle)));
    expectNear(shownAt(*pin), between(from, to, 0.5));
    const Rect frame = map->viewForAnnotation(*pin)->frame();
    EXPECT_EQ(frame.minX(), std::round(frame.minX())) << "on a whole pixel";
    EXPECT_EQ(frame.minY(), std::round(frame.minY()));
    EXPECT_TRUE(colorAt(halfway, between(from, to, 0.5), MapView::kAnnotationDotColor));
    // The dot has left the start and has not reached the end, so no second copy is drawn at
    // either.
    EXPECT_FALSE(colorAt(halfway, from, MapView::kAnnotationDotColor));
    EXPECT_FALSE(colorAt(halfway, to, MapView::kAnnotationDotColor));

    // The two halves make exactly one second; the extra frame interval leaves room for a tick past
    // the end.
    driver.advance(0.5 + Animator::kFrameInterval);
    EXPECT_FALSE(map->isGliding(*pin));
    expectNear(shownAt(*pin), to);
    EXPECT_FALSE(RunLoop::main().nextTimerDate()) << "no frame timer left running";
}

TEST_F(AnnotationViewsTest, APanDuringAGlideKeepsTheMarkerOnItsPath) {
    const auto pin = addPin(here);
    settle();
    const MapPoint a = mapPointForCoordinate(here), b = mapPointForCoordinate(there);
    glide(*pin, there);
    driver.advance(0.25);
    map->setCenterCoordinate(map->convertPoint({200, 270}), false);  // 40 and 30 points
    driver.advance(0.25);
    // The ends are map points, which a pan does not change, while the conversion below uses the
    // panned region. A glide kept in view points would be off by the 40 and 30 points of the pan.
    const MapPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Point expected = map->convertCoordinate(coordinateForMapPoint(middle));
    expectNear(shownAt(*pin), expected);
    EXPECT_TRUE(colorAt(screen.renderToImage(), expected, MapView::kAnnotationDotColor));
    driver.advance(0.6);
    expectNear(shownAt(*pin), map->convertCoordinate(there));
}

TEST_F(AnnotationViewsTest, AGlidingViewTakesTouchesOnlyWhenTheAnimationAllowsThem) {
    struct Case {
        ViewAnimationOptions options;
        bool hit;
    };
    for (const Case c : {Case{0, false}, Case{kViewAnimationOptionAllowUserInteraction, true}}) {
        const auto pin = addPin(here);
        settle();
        glide(*pin, there, c.options);
        driver.advance(0.5);
        const auto view = map->viewForAnnotation(*pin);
        // Comparing the outcome with c.hit lets one line check both cases: a hit when touches are
        // allowed, a miss when not.
        EXPECT_EQ(window->hitTest(view->center()) == view.get(), c.hit) << c.options;
        driver.advance(0.6);
        EXPECT_EQ(window->hitTest(view->center()), view.get()) << "once it has ended";
        // The next case adds a pin at the same place, so this one must be gone first.
        map->removeAnnotation(pin);
    }
}

TEST_F(AnnotationViewsTest, AMoveThatIsNotAnimatedCutsTheGlideShort) {
    const auto pin = addPin(here);
    settle();
    std::optional<bool> finished;
    glide(*pin, there, 0, [&](bool done) { finished = done; });
    driver.advance(0.3);
    const Coordinate elsewhere{-28, -22};
    pin->moveTo(elsewhere);
    EXPECT_FALSE(map->isGliding(*pin));
    settle();
    // An empty optional does not equal false, so this also fails if the completion was never
    // called.
    EXPECT_EQ(finished, false);
    expectNear(shownAt(*pin), map->convertCoordinate(elsewhere));
}

TEST_F(AnnotationViewsTest, ANewGlideTakesOverFromWhereTheMarkerIsShown) {
    const auto pin = addPin(here);
    settle();
    std::vector<bool> ends;
    glide(*pin, there, 0, [&](bool done) { ends.push_back(done); });
    driver.advance(0.5);
    settle();
    const Point halfway = shownAt(*pin);
    glide(*pin, here, 0, [&](bool done) { ends.push_back(done); });
    expectNear(shownAt(*pin), halfway);  // no jump
    driver.advance(0.5);
    // Half of the second glide is a quarter of the whole path, measured from `here`.
    expectNear(shownAt(*pin), between(halfway, map->convertCoordinate(here), 0.5));
    driver.advance(0.6);
    // The vector keeps the number and order of calls: the replaced glide ends unfinished, then the
    // new one finishes.
    EXPECT_EQ(ends, (std::vector<bool>{false, true}));
}

TEST_F(AnnotationViewsTest, NothingGlidesOffAWindowNorTheUserLocation) {
    const auto& user = map->userLocation();
    user->setCoordinate(here);
    map->setShowsUserLocation(true);
    settle();
    ViewAnimation::animate(1.0, 0.0, 0, [&] { user->setCoordinate(there); });
    EXPECT_FALSE(map->isGliding(*user));
    EXPECT_FALSE(Animator::shared().isAnimating());

    // This map is never added to a window, so the pin's move takes effect without a glide.
    auto outside = std::make_shared<MapView>(Screen::bounds());
    const auto pin = std::make_shared<Pin>(here);
    outside->addAnnotation(pin);
    glide(*pin, there);
    EXPECT_FALSE(outside->isGliding(*pin));
    EXPECT_FALSE(Animator::shared().isAnimating());
}

TEST_F(AnnotationViewsTest, AGlideAcrossTheDateLineTakesTheShortWay) {
    map->setRegion({{0, 180}, {4, 4}}, false);
    const auto pin = addPin({0, 179.5});
    settle();
    const Point from = shownAt(*pin);
    // In plain numbers this is 359 degrees west, but only 1 degree east through 180. The region
    // spans about 178 to 182, so both ends are in view.
    glide(*pin, {0, -179.5});
    driver.advance(0.5);
    const Point halfway = shownAt(*pin);
    EXPECT_NEAR(halfway.x, map->convertCoordinate({0, 180}).x, 0.5);
    // Moving right rules out the long way west.
    EXPECT_GT(halfway.x, from.x);
    driver.advance(0.6);
    EXPECT_NEAR(shownAt(*pin).x, map->convertCoordinate({0, -179.5}).x, 0.5);
}

TEST_F(AnnotationViewsTest, RemovingAGlidingAnnotationEndsItsGlide) {
    const auto pin = addPin(here);
    settle();
    std::optional<bool> finished;
    glide(*pin, there, 0, [&](bool done) { finished = done; });
    driver.advance(0.2);
    map->removeAnnotation(pin);
    settle();
    // Removal still calls the completion, with false, as the glide was cut at 0.2 of its second.
    EXPECT_EQ(finished, false);
    EXPECT_FALSE(Animator::shared().isAnimating());
    EXPECT_FALSE(map->viewForAnnotation(*pin));
}

}  // namespace
}  // namespace platform

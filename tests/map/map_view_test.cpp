/*
 * Checks a map view's region changes, conversions between screen points and coordinates, finger
 * gestures, annotation set and drawing. The fixture puts a view in a window, shows the Atlantic
 * and empties the event log, so a test reads only what it caused itself. Changes made by code or
 * finger reach the delegate, which logs a word for each callback; take() hands the words over and
 * empties the log, so where it is called matters. Annotation tests compare the ordered set with
 * what queries on map rects find, and drawing tests probe a rendered frame at converted
 * coordinates.
 */
#include "platform/map/map_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/map/base_map.h"
#include "platform/map/map_region.h"
#include "platform/map/user_location.h"
#include "platform/ui/screen.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/pin.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using kxtest::colorAt;
using kxtest::Pin;
using Events = std::vector<std::string>;
using Annotations = std::vector<std::shared_ptr<Annotation>>;

// NaN compares false with everything, so a check such as "below -90 or above 90" would let it
// through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Open sea in the South Atlantic, 20 degrees across the screen.
const CoordinateRegion kAtlantic{{-30.0, -20.0}, {20.0, 20.0}};

// Turns each callback into a word, so a test can compare a whole sequence of changes with a
// literal list. The log must outlive the delegate.
class RecordingDelegate : public MapViewDelegate {
public:
    explicit RecordingDelegate(kxtest::EventLog& log) : log_(log) {}
    void regionWillChange(MapView&, bool animated) override {
        log_.add(animated ? "will animated" : "will");
    }
    void regionDidChange(MapView&, bool animated) override {
        log_.add(animated ? "did animated" : "did");
    }

private:
    kxtest::EventLog& log_;
};

// A screen-sized map view alone in a visible window, over the Atlantic, its delegate recording
// the region changes.
class MapViewTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        install(std::make_shared<MapView>(Screen::bounds()));
    }

    // Tests that need a subclass of MapView call this again: the former view leaves the window,
    // and the new one gets the same delegate and region but none of the former's annotations.
    void install(std::shared_ptr<MapView> view) {
        if (map) map->removeFromSuperview();
        map = std::move(view);
        window->addSubview(map);
        map->setDelegate(delegate);
        map->setRegion(kAtlantic, false);
        // Setting the region can already have reached the delegate; dropping those entries lets
        // every test start with an empty log.
        events.take();
    }

    // The map keeps annotations in the order added, so the order of these calls decides the order
    // expected from queries.
    std::shared_ptr<Pin> addPin(Coordinate coordinate) {
        auto pin = std::make_shared<Pin>(coordinate);
        map->addAnnotation(pin);
        return pin;
    }

    kxtest::EventLog events;
    // Declared after the log it refers to, since members are built in this order and destroyed in
    // reverse.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(events);
    std::shared_ptr<MapView> map;
};

void expectNear(Point actual, Point expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A small map rect around a coordinate.
MapRect around(Coordinate coordinate) {
    // The coordinate sits in the middle of a square 200 map points wide. The square must stay
    // small enough that {1, 1} and {2, 2} do not share one.
    const MapPoint point = mapPointForCoordinate(coordinate);
    return {{point.x - 100, point.y - 100}, {200, 200}};
}

TEST_F(MapViewTest, PointsAndCoordinatesConvertBothWays) {
    // The region around 179.5 reaches 2 degrees to each side, so its right edge at 181.5 must come
    // back as -178.5.
    const CoordinateRegion regions[] = {
        kAtlantic,
        // Across the 180th meridian: the east half's longitudes come back normalised.
        {{0.0, 179.5}, {4.0, 4.0}},
        {{60.0, -179.9}, {1.0, 1.0}},
        {{-80.0, 0.0}, {10.0, 10.0}},
    };
    for (const auto& region : regions) {
        // Names the region in any failure below, which would not otherwise show which pass of the
        // loop it came from.
        SCOPED_TRACE(testing::Message()
                     << region.center.latitude << ", " << region.center.longitude);
        map->setRegion(region, false);
        EXPECT_NEAR(map->region().center.latitude, region.center.latitude, 1e-9);
        EXPECT_NEAR(map->region().center.longitude, region.center.longitude, 1e-9);
        EXPECT_NEAR(map->centerCoordinate().longitude, region.center.longitude, 1e-9);
        expectNear(map->convertCoordinate(region.center), {160, 240});
        for (const Point point :
             {Point{160, 240}, Point{0, 0}, Point{320, 480}, Point{319, 1}, Point{12.5, 400.25}}) {
            const Coordinate coordinate = map->convertPoint(point);
            EXPECT_GE(coordinate.longitude, -180.0);
            EXPECT_LT(coordinate.longitude, 180.0);
            // The way back has to choose the copy of the world in view: taken plainly, -178.5 lies
            // 358 degrees left of a centre at 179.5.
            expectNear(map->convertCoordinate(coordinate), point);
        }
    }
}

TEST_F(MapViewTest, CodeChangesAreToldInOnePairOrNotAtAll) {
    struct Case {
        const char* what;
        std::function<void(MapView&)> change;
        Events expected;
    };
    // An empty list means no callback at all. The region shown already is asked for with animation
    // and must still stay silent.
    const Case cases[] = {
        {"region",
         [](MapView& m) {
             m.setRegion({{10, 10}, {5, 5}}, false);
         },
         {"will", "did"}},
        {"animated region",
         [](MapView& m) {
             m.setRegion({{10, 10}, {5, 5}}, true);
         },
         {"will animated", "did animated"}},
        {"centre",
         [](MapView& m) {
             m.setCenterCoordinate({1, 2}, false);
         },
         {"will", "did"}},
        {"animated centre",
         [](MapView& m) {
             m.setCenterCoordinate({1, 2}, true);
         },
         {"will animated", "did animated"}},
        {"resize",
         [](MapView& m) {
             // Cutting the height from 480 to 400 changes what is visible, so it counts as a
             // region change although no region was set.
             m.setFrame({0, 0, 320, 400});
         },
         {"will", "did"}},
        {"the region shown already", [](MapView& m) { m.setRegion(kAtlantic, true); }, {}},
        {"invalid region",
         [](MapView& m) {
             m.setRegion({{91, 0}, {1, 1}}, false);
         },
         {}},
        {"negative span",
         [](MapView& m) {
             m.setRegion({{0, 0}, {-1, 1}}, false);
         },
         {}},
        {"invalid centre",
         [](MapView& m) {
             m.setCenterCoordinate({kNaN, 0}, false);
         },
         {}},
        {"map type", [](MapView& m) { m.setMapType(MapType::hybrid); }, {}},
    };
    for (const auto& c : cases) {
        // The resize case leaves a shorter frame behind, so the frame is put back before the
        // region is set in it.
        map->setFrame(Screen::bounds());
        map->setRegion(kAtlantic, false);
        events.take();
        const MapRect before = map->baseVisibleMapRect();
        c.change(*map);
        // The log is read straight after the call, so the "did" of an animated change must have
        // come by then too.
        EXPECT_EQ(events.take(), c.expected) << c.what;
        // The visible rect must change in exactly the cases that expect events, so both an untold
        // change and a false alarm fail.
        EXPECT_EQ(map->baseVisibleMapRect() != before, !c.expected.empty()) << c.what;
    }
}

TEST_F(MapViewTest, InvalidPlacesAreLogged) {
    LogCapture log;
    // One bad value in each call: a NaN longitude here, then a latitude half a degree past the
    // south pole.
    map->setRegion({{0, kNaN}, {1, 1}}, false);
    map->setCenterCoordinate({-90.5, 0}, true);
    EXPECT_EQ(log.count("Map view: ignoring an invalid"), 2u);
}

TEST_F(MapViewTest, ADragMovesTheMapWithTheFingerInOneChange) {
    // The coordinate under the finger at the press; it must still be under the finger at the end.
    const Coordinate grabbed = map->convertPoint({160, 240});
    finger.press({160, 240});
    finger.moveTo({165, 252});  // past the drag's threshold: it begins
    EXPECT_EQ(events.take(), Events{"will"});
    for (int step = 1; step <= 5; ++step)
        finger.moveTo({165.0 + 7 * step, 252.0 + 10 * step});
    // Moves within a drag tell the delegate nothing more; the "did" waits for the lift.
    EXPECT_TRUE(events.take().empty());
    finger.lift();
    EXPECT_EQ(events.take(), Events{"did"});
    // The five steps end at 165 + 35 = 200 and 252 + 50 = 302. The 13 points used up in passing
    // the threshold count too, or the map would trail the finger.
    expectNear(map->convertCoordinate(grabbed), {200, 302});
}

TEST_F(MapViewTest, APinchZoomsAboutThePinchPointInOneChange) {
    // This point is away from the centre, so a zoom about the middle of the screen would shift it
    // and fail the last check.
    const Coordinate pinched = map->convertPoint({100, 120});
    const double width = map->baseVisibleMapRect().size.width;
    finger.pinch({100, 120}, 2.0);
    EXPECT_EQ(events.take(), (Events{"will", "did"}));
    // At twice the scale, the same screen shows half the width of map.
    EXPECT_NEAR(map->baseVisibleMapRect().size.width, width / 2, 1e-6);
    expectNear(map->convertCoordinate(pinched), {100, 120});
}

TEST_F(MapViewTest, APinchDuringADragStaysInsideTheDragsChange) {
    finger.press({160, 240});
    finger.moveTo({160, 260});
    // The pinch zooms out while the drag's change is still open, so it must not add a "will" and
    // "did" of its own.
    finger.pinch({160, 260}, 0.5);
    finger.moveTo({160, 300});
    finger.lift();
    EXPECT_EQ(events.take(), (Events{"will", "did"}));
}

TEST_F(MapViewTest, ACodeChangeDuringADragEndsTheDragsChangeFirst) {
    finger.press({160, 240});
    finger.moveTo({160, 260});
    EXPECT_EQ(events.take(), Events{"will"});
    // The open drag gets its "did" before the code change gets its "will", so the two pairs follow
    // each other and do not overlap.
    map->setCenterCoordinate({5, 5}, true);
    EXPECT_EQ(events.take(), (Events{"did", "will animated", "did animated"}));
    // The drag goes on from the new centre, in a change of its own.
    finger.moveTo({160, 280});
    EXPECT_EQ(events.take(), Events{"will"});
    finger.lift();
    EXPECT_EQ(events.take(), Events{"did"});
    // Only the 20 points from 260 to 280 count after the new centre was set, taking {5, 5} from y
    // 240 to 260. The 20 points moved earlier are not applied again.
    expectNear(map->convertCoordinate({5, 5}), {160, 260});
}

TEST_F(MapViewTest, TapsAndSmallMovesLeaveTheMapWhereItIs) {
    const MapRect before = map->baseVisibleMapRect();
    finger.tap({100, 100});
    // 5 across and 6 down is about 7.8 points and must not start a drag, while the 13 points in
    // the drag test above must.
    finger.drag({100, 100}, {105, 106}, 3);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(map->baseVisibleMapRect(), before);
}

// Answers its own rect, as the program's map view does near the 180th meridian, and counts who
// asks for it.
class OverridingMapView : public MapView {
public:
    using MapView::MapView;
    // The left edge is forced to 0 so that this answer differs from the view's own. It builds on
    // baseVisibleMapRect(), as calling visibleMapRect() here would recurse without end.
    MapRect visibleMapRect() const override {
        ++asked;
        MapRect rect = baseVisibleMapRect();
        rect.origin.x = 0.0;
        return rect;
    }
    // Mutable because the counting happens in a const method.
    mutable int asked = 0;
};

TEST_F(MapViewTest, VisibleMapRectIsTheSubclasssWhileTheViewWorksFromItsOwn) {
    auto overriding = std::make_shared<OverridingMapView>(Screen::bounds());
    install(overriding);
    const auto pin = addPin({-27, -17});
    // Calling through the base type shows that the override is reached by virtual dispatch.
    const MapView& base = *overriding;
    EXPECT_EQ(base.visibleMapRect().origin.x, 0.0);
    EXPECT_GT(base.baseVisibleMapRect().origin.x, 0.0);

    // Gestures, centring, conversion and drawing all depend on the visible rect. If one of them
    // asked the override, the count checked at the end would rise.
    finger.drag({160, 240}, {100, 200});
    finger.pinch({100, 200}, 1.5);
    map->setCenterCoordinate({-30, -20}, false);
    EXPECT_EQ(map->region(), coordinateRegionForMapRect(map->baseVisibleMapRect()));
    const Image frame = screen.renderToImage();
    EXPECT_TRUE(
        colorAt(frame, map->convertCoordinate(pin->coordinate()), MapView::kAnnotationDotColor));
    // The one request is the direct call through base above.
    EXPECT_EQ(overriding->asked, 1);
}

TEST_F(MapViewTest, AnnotationsAreASetInTheOrderAdded) {
    const auto a = std::make_shared<Pin>(Coordinate{1, 1});
    const auto b = std::make_shared<Pin>(Coordinate{1, 1});  // the same place, another object
    const auto c = std::make_shared<Pin>(Coordinate{2, 2});
    const auto never = std::make_shared<Pin>(Coordinate{3, 3});

    map->addAnnotation(a);
    map->addAnnotation(a);
    EXPECT_EQ(map->annotations(), Annotations{a});
    // Null is skipped, the second b is dropped and a keeps its first place, which leaves a, b, c.
    map->addAnnotations({b, nullptr, b, c, a});
    EXPECT_EQ(map->annotations(), (Annotations{a, b, c}));
    map->removeAnnotation(never);
    EXPECT_EQ(map->annotations(), (Annotations{a, b, c}));
    map->removeAnnotations({b, b});
    EXPECT_EQ(map->annotations(), (Annotations{a, c}));
    // An annotation that was removed and added again joins at the end; its old place is not
    // remembered.
    map->addAnnotation(b);
    EXPECT_EQ(map->annotations(), (Annotations{a, c, b}));
    // a and b share a place but are separate objects, so both are found, in the order of the set
    // a, c, b.
    EXPECT_EQ(map->annotationsInMapRect(around({1, 1})), (Annotations{a, b}));
}

// Sees every removal.
class RemovalWatchingMapView : public MapView {
public:
    using MapView::MapView;
    void removeAnnotations(const Annotations& annotations) override {
        // Recorded as passed and before the base class acts, so annotations the map does not hold
        // show up too.
        removals.push_back(annotations);
        MapView::removeAnnotations(annotations);
    }
    std::vector<Annotations> removals;
};

TEST_F(MapViewTest, EveryRemovalGoesThroughRemoveAnnotations) {
    auto watching = std::make_shared<RemovalWatchingMapView>(Screen::bounds());
    install(watching);
    const auto a = addPin({1, 1}), b = addPin({2, 2}), c = addPin({3, 3});
    const auto never = std::make_shared<Pin>();

    // Removing a single annotation must arrive as a list of one, so a subclass that overrides only
    // the plural method misses nothing.
    map->removeAnnotation(a);
    map->removeAnnotations({b, never});
    map->removeAnnotation(never);
    EXPECT_EQ(watching->removals, (std::vector<Annotations>{{a}, {b, never}, {never}}));
    EXPECT_EQ(map->annotations(), Annotations{c});
}

TEST_F(MapViewTest, TheIndexFollowsAnnotationsAsTheyMove) {
    const Coordinate here{-25, -15}, there{-35, -25};
    const auto pin = addPin(here);
    // The move notifies the map, which must file the pin under its new place without its being
    // added again.
    pin->moveTo(there);
    EXPECT_TRUE(map->annotationsInMapRect(around(here)).empty());
    EXPECT_EQ(map->annotationsInMapRect(around(there)), Annotations{pin});

    // Once removed, its moves are not followed.
    map->removeAnnotation(pin);
    pin->moveTo(here);
    EXPECT_TRUE(map->annotationsInMapRect(around(here)).empty());
}

// Random pins, clustered, spread and off the world's edges, moved, removed and added again; each
// query must answer what a scan of every annotation finds, in the same order.
TEST_F(MapViewTest, AnnotationsInMapRectMatchAScanOfEveryAnnotation) {
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
    const Coordinate clusters[] = {{51.5, -0.1}, {40.6, -73.8}, {0.0, 179.9}};
    auto randomCoordinate = [&]() -> Coordinate {
        // About 60 percent fall near a cluster, 30 percent across the world, and 10 percent may
        // reach the poles or 20 degrees past the 180th meridian. The cluster at 179.9 spills over
        // it as well, up to 181.9.
        const double kind = unit(random);
        if (kind < 0.6) {
            const Coordinate& c = clusters[random() % std::size(clusters)];
            return {c.latitude + between(-2, 2), c.longitude + between(-2, 2)};
        }
        if (kind < 0.9) return {between(-85, 85), between(-180, 180)};
        return {between(-90, 90), between(-200, 200)};
    };
    auto randomRect = [&]() -> MapRect {
        // The exponent is drawn evenly, not the size, so rects from 1000 to 10000 are as likely as
        // those ten times larger.
        const double size = std::pow(10.0, between(3.0, std::log10(kMapWorldSize)));
        const double aspect = between(0.5, 2.0);
        MapPoint corner{between(-0.2, 1.2) * kMapWorldSize, between(-0.1, 1.1) * kMapWorldSize};
        // About half the queries start half a size left of and above a held annotation, so small
        // rects have something to find too. The emptiness check also prevents a remainder by zero.
        if (unit(random) < 0.5 && !map->annotations().empty()) {
            const auto& near = map->annotations()[random() % map->annotations().size()];
            corner = mapPointForCoordinate(near->coordinate());
            corner = {corner.x - size / 2, corner.y - size / 2};
        }
        return {corner, {size, size * aspect}};
    };
    auto check = [&](int queries) {
        for (int query = 0; query < queries; ++query) {
            const MapRect rect = randomRect();
            Annotations scanned;
            for (const auto& annotation : map->annotations()) {
                // The plain scan is the reference: it uses only coordinates and rect.contains(),
                // not the map's own lookup.
                if (rect.contains(mapPointForCoordinate(annotation->coordinate())))
                    scanned.push_back(annotation);
            }
            // Comparing the vectors checks order as well as membership. A failed ASSERT leaves
            // this lambda, not the whole test.
            ASSERT_EQ(map->annotationsInMapRect(rect), scanned)
                << rect.minX() << ", " << rect.minY() << " " << rect.size.width << " x "
                << rect.size.height;
            // Counting and visiting find the same annotations, the visit in the same order.
            ASSERT_EQ(map->countAnnotationsInMapRect(rect), scanned.size());
            std::vector<const Annotation*> visited, expected;
            map->visitAnnotationsInMapRect(rect, [&](Annotation& annotation) {
                visited.push_back(&annotation);
                // Returning true each time lets the visit run on to the last annotation.
                return true;
            });
            for (const auto& annotation : scanned)
                expected.push_back(annotation.get());
            ASSERT_EQ(visited, expected);
        }
    };

    std::vector<std::shared_ptr<Pin>> pins;
    for (int count = 0; count < 3000; ++count)
        pins.push_back(addPin(randomCoordinate()));
    check(300);

    for (int moved = 0; moved < 600; ++moved)
        pins[random() % pins.size()]->moveTo(randomCoordinate());
    // The vector keeps removed pins, so a pick here may already be off the map, and one in the
    // next loop may still be on it. Such calls must leave the set as it was.
    for (int removed = 0; removed < 300; ++removed)
        map->removeAnnotation(pins[random() % pins.size()]);
    for (int added = 0; added < 100; ++added)
        map->addAnnotation(pins[random() % pins.size()]);
    check(300);
}

// A whole set worked out away from the map: the held annotations keep their order, the joining
// ones follow, each stands at the point the set gives it until its coordinate next changes, and
// the map follows the moves of its new set only.
TEST_F(MapViewTest, AReplacementTakesAWholeSetAtTheGivenPoints) {
    const Coordinate here{-25, -15}, there{-35, -25}, far{-10, -5};
    const auto a = addPin(here), b = addPin(here), c = addPin(here);
    const auto d = std::make_shared<Pin>(here);
    auto pointOf = [](Coordinate coordinate) { return mapPointForCoordinate(coordinate); };

    // b stands elsewhere than its coordinate's point; d is given twice and counts at its first.
    AnnotationReplacement replacement(map->annotationList(), {{d, pointOf(here)},
                                                              {b, pointOf(far)},
                                                              {nullptr, pointOf(here)},
                                                              {a, pointOf(here)},
                                                              {d, pointOf(there)}});
    // The held ones come in the map's order, a before b, though the list names b first. The null
    // entry is skipped.
    EXPECT_EQ(replacement.annotations(), (Annotations{a, b, d}));
    EXPECT_EQ(replacement.joining(), Annotations{d});
    EXPECT_EQ(replacement.leaving(), Annotations{c});
    EXPECT_EQ(map->annotations(), (Annotations{a, b, c}));  // nothing changes before it is taken

    // c is selected because it is the one about to leave, which must clear the selection.
    map->selectAnnotation(c, false);
    ASSERT_EQ(map->selectedAnnotation(), c);
    ASSERT_TRUE(map->replaceAnnotations(replacement));
    EXPECT_EQ(map->selectedAnnotation(), nullptr);  // it left the map
    EXPECT_EQ(map->annotations(), (Annotations{a, b, d}));
    // Taking the replacement swaps the two sets, so the caller holds the former annotations and
    // chooses when to release them.
    EXPECT_EQ(replacement.annotations(), (Annotations{a, b, c}));  // the former set, to let go of
    EXPECT_EQ(map->annotationsInMapRect(around(here)), (Annotations{a, d}));
    EXPECT_EQ(map->annotationsInMapRect(around(far)), Annotations{b});
    EXPECT_EQ(map->countAnnotationsInMapRect(around(here)), 2u);
    // Nothing stands at the second point given for d, as its first one counted.
    EXPECT_TRUE(map->annotationsInMapRect(around(there)).empty());

    // The joining annotation's moves are followed, the leaving one's are not, and a coordinate
    // change puts an annotation back at its coordinate's point.
    d->moveTo(there);
    c->moveTo(there);
    // b's coordinate was here all along. moveTo() notifies even when the value stays the same, and
    // that notice alone brings b back from far.
    b->moveTo(here);
    EXPECT_EQ(map->annotationsInMapRect(around(there)), Annotations{d});
    EXPECT_EQ(map->annotationsInMapRect(around(here)), (Annotations{a, b}));
    EXPECT_TRUE(map->annotationsInMapRect(around(far)).empty());
}

// A set worked out from what the map held before a later change would undo that change: the map
// refuses it and stays as it is.
TEST_F(MapViewTest, AReplacementFromAnOlderSetIsRefused) {
    const Coordinate here{-25, -15};
    const auto a = addPin(here);
    const auto b = std::make_shared<Pin>(here);
    // Built from the list the map holds at the moment of the call, so any change to the set after
    // that makes the result out of date.
    auto replacementOf = [&](const Annotations& set) {
        std::vector<AnnotationIndex::Placed> placed;
        for (const auto& annotation : set)
            placed.push_back({annotation, mapPointForCoordinate(here)});
        return AnnotationReplacement(map->annotationList(), std::move(placed));
    };

    auto afterAChange = replacementOf({b});
    const auto c = addPin(here);
    EXPECT_FALSE(map->replaceAnnotations(afterAChange));
    EXPECT_EQ(map->annotations(), (Annotations{a, c}));

    auto first = replacementOf({a, b});
    // Both start from a, c. Taking the first changes the set, so the second no longer matches what
    // the map holds.
    auto second = replacementOf({b});
    ASSERT_TRUE(map->replaceAnnotations(first));
    EXPECT_FALSE(map->replaceAnnotations(second));
    EXPECT_EQ(map->annotations(), (Annotations{a, b}));
    // The lookup must agree with the set after a refusal, not just the list.
    EXPECT_EQ(map->annotationsInMapRect(around(here)), (Annotations{a, b}));
}

// The user's location is the map's own: a replacement that leaves it out keeps it while it is
// shown, and one that names it does not make it the set's.
TEST_F(MapViewTest, AReplacementKeepsTheUserLocationWhileShown) {
    const Coordinate here{-25, -15}, there{-35, -25};
    const auto& user = map->userLocation();
    map->setShowsUserLocation(true);
    // Showing it is not enough: it joins the map once it has a position, here before the
    // replacement is built.
    user->setCoordinate(here);
    const auto pin = std::make_shared<Pin>(there);

    AnnotationReplacement replacement(map->annotationList(), {{pin, mapPointForCoordinate(there)}});
    ASSERT_TRUE(map->replaceAnnotations(replacement));
    EXPECT_EQ(map->annotations(), (Annotations{pin, user}));
    // The map must go on following its moves after a replacement that did not name it.
    user->setCoordinate(there);
    EXPECT_EQ(map->annotationsInMapRect(around(there)), (Annotations{pin, user}));
    map->setShowsUserLocation(false);
    EXPECT_EQ(map->annotations(), Annotations{pin});
}

TEST_F(MapViewTest, TheUserLocationIsOnTheMapWhileShownWithAPosition) {
    const auto& user = map->userLocation();
    const Coordinate first{-25, -15}, second{-35, -25};
    const auto pin = addPin({-20, -20});
    // Looks for the user location itself among the results, so a pin at the same place would not
    // count.
    auto onMap = [&](Coordinate where) {
        const Annotations found = map->annotationsInMapRect(around(where));
        return std::find(found.begin(), found.end(), user) != found.end();
    };

    map->setShowsUserLocation(true);
    EXPECT_EQ(map->annotations(), Annotations{pin});  // no position yet
    user->setCoordinate(first);
    EXPECT_EQ(map->annotations(), (Annotations{pin, user}));
    EXPECT_TRUE(onMap(first));
    user->setCoordinate(second);
    EXPECT_TRUE(onMap(second));
    EXPECT_FALSE(onMap(first));

    // Only showing it puts it on the map and takes it off.
    map->removeAnnotations({user});
    EXPECT_EQ(map->annotations(), (Annotations{pin, user}));
    map->setShowsUserLocation(false);
    EXPECT_EQ(map->annotations(), Annotations{pin});
    EXPECT_FALSE(onMap(second));
    // While hidden, neither adding it by hand nor giving it a new position may put it on the map.
    map->addAnnotation(user);
    user->setCoordinate(first);
    EXPECT_EQ(map->annotations(), Annotations{pin});
    EXPECT_FALSE(onMap(first));

    LogCapture log;
    // An invalid position is logged and refused, and the last good one stays.
    user->setCoordinate({kNaN, 0});
    EXPECT_TRUE(log.contains("invalid user location"));
    EXPECT_EQ(user->coordinate(), first);
}

TEST_F(MapViewTest, DrawsTheSeaADotAtEachAnnotationAndTheUserLocation) {
    const Coordinate pinAt{-27, -17}, userAt{-35, -25};
    addPin(pinAt);
    // The position comes before showing here, the reverse of the tests above; either order must
    // put it on the map.
    map->userLocation()->setCoordinate(userAt);
    map->setShowsUserLocation(true);
    const Image frame = screen.renderToImage();

    // With 20 degrees across 320 points, a degree is 16 points wide. The pin lies 48 points right
    // of the centre and the user 80 points left, so their dots stay well apart.
    EXPECT_TRUE(colorAt(frame, map->convertCoordinate(pinAt), MapView::kAnnotationDotColor));
    EXPECT_TRUE(colorAt(frame, map->convertCoordinate(userAt), MapView::kUserLocationColor));
    // Between the graticule's lines, away from both dots.
    EXPECT_TRUE(colorAt(frame, map->convertCoordinate({-32.5, -22.5}), BaseMap::kSeaColor));
    EXPECT_TRUE(colorAt(frame, {300, 20}, BaseMap::kSeaColor));
}

TEST_F(MapViewTest, DrawsAnnotationsOnTheCopyOfTheWorldInView) {
    // Centred just west of the 180th meridian; the pin lies just east of it.
    map->setRegion({{-10.0, 179.0}, {6.0, 6.0}}, false);
    const Coordinate pinAt{-10.0, -179.0};
    addPin(pinAt);
    // 6 degrees across 320 points make about 53 points a degree. Longitude -179 is also 181, 2
    // degrees right of the centre at 179, so the pin belongs near x 267.
    const Point at = map->convertCoordinate(pinAt);
    EXPECT_GT(at.x, 160.0);
    EXPECT_LT(at.x, 320.0);
    const Image frame = screen.renderToImage();
    EXPECT_TRUE(colorAt(frame, at, MapView::kAnnotationDotColor));
}

}  // namespace
}  // namespace platform

/*
 * Runs the map screen's move timer on a driven clock and checks which aircraft change their
 * coordinates, whether their markers glide or jump there, and what makes a step leave them alone.
 * A MoveScene holds the screen, the window and the loop driver. The usual course is to load()
 * aircraft, turn moving on, note the coordinates with where(), run the timer with step() and count
 * the changes with moved(). The feed has to run before the move step, since it is the feed that
 * gives an aircraft its marker.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "map/map_feed_limits.h"
#include "platform/ui/animator.h"
#include "platform/ui/finger.h"
#include "platform/ui/headless_screen.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"
#include "tests/mapdisplay/map_traffic_fixture.h"

namespace {

using kxtest::lattice;
using kxtest::MapTraffic;
using platform::Coordinate;
using platform::Point;

// The tests below expect half the in-view limit of the iPhone4,1 for this model, and a jump in
// place of a glide.
constexpr const char* kSlowModel = "iPod4,1";

// The map screen on a view 0.1 degrees across, with aircraft that fly east at 450 knots and were
// reported at the clock's start: some 40 points of flight to the first move step.
class MoveScene {
public:
    // Reaches from longitude 9.95 to 10.05, so aircraft placed at 9.98 or 9.99 have room to fly
    // some 40 points east without leaving the view.
    static constexpr platform::CoordinateRegion kClose{{0.0, 10.0}, {0.1, 0.1}};

    explicit MoveScene(const char* model = "iPhone4,1") : traffic(model) {
        traffic.showRegion(kClose);
        traffic.settings.setShowFlightNo(0);
    }
    // The body runs before the members are destroyed, so the settings can still be reached through
    // traffic.
    ~MoveScene() {
        traffic.settings.setShowFlightNo(saved.showFlightNo);
        traffic.settings.setUserLocation(saved.userLocation);
    }
    MoveScene(const MoveScene&) = delete;
    MoveScene& operator=(const MoveScene&) = delete;

    // Loads the table and lets the feed put the aircraft in view on the visible map.
    std::vector<std::shared_ptr<QUILPlane>> load(const std::vector<Coordinate>& at) {
        auto planes = traffic.loadTable(at);
        // The interval depends on the device, so it is asked for with the screen's own
        // slowDevice() rather than written as a number.
        driver().advance(MapFeedLimits::forDevice(screen().slowDevice()).feedInterval);
        return planes;
    }
    kxtest::LoopDriver& driver() { return traffic.fixture.driver; }
    mapViewController& screen() { return traffic.screen; }
    platform::MapView& map() { return *screen().mapView(); }
    platform::Window& window() { return *traffic.fixture.window; }

    // Runs the loop up to the next move step and through it.
    void step() { driver().advance(screen().timer()->fireDate() - driver().now()); }
    // Starts dragging the map, and keeps the finger down.
    void startDragging() {
        // Kept in the scene rather than in this function, so the finger stays down until a test
        // lifts it.
        finger.emplace(window());
        finger->press({160, 300});
        finger->moveTo({160, 330});
    }

    // Declared before the finger and the saved settings: the finger is made from its window and
    // must go first, and saved reads its settings.
    MapTraffic traffic;
    std::optional<platform::Finger> finger;

private:
    struct Saved {
        int showFlightNo, userLocation;
    };
    // Initialised before the constructor's body changes the settings, so it holds the values that
    // the destructor has to put back.
    const Saved saved{traffic.settings.ShowFlightNo(), traffic.settings.UserLocation()};
};

// Copies the coordinates, because a step changes the aircraft objects themselves.
std::vector<Coordinate> where(const std::vector<std::shared_ptr<QUILPlane>>& planes) {
    std::vector<Coordinate> at;
    for (const auto& plane : planes)
        at.push_back(plane->coordinate());
    return at;
}

// How many of the aircraft stand elsewhere than `before`.
size_t moved(const std::vector<std::shared_ptr<QUILPlane>>& planes,
             const std::vector<Coordinate>& before) {
    // Pairs the two by index, so `before` must come from where() on the same aircraft in the same
    // order. The comparison is exact: the slightest change counts as a move.
    size_t count = 0;
    for (size_t i = 0; i < planes.size(); ++i)
        count += planes[i]->coordinate() == before[i] ? 0 : 1;
    return count;
}

// Every case gets a fresh scene, so a drag or a covering screen cannot carry over into the next.
// The limit on the number in view is tested separately below.
TEST(MovePlanesTest, TheStepReturnsAtOnceWhenAnyOfItsFourTestsSaysSo) {
    struct Case {
        const char* what;
        int moveShips;
        // Called once the marker is on the map and the setting is made, so what it arranges is the
        // one thing that differs from a scene that moves.
        std::function<void(MoveScene&)> arrange;
        bool moves;
    };
    const Case cases[] = {
        {"everything allows it", 1, [](MoveScene&) {}, true},
        {"any value but 0 turns it on", 2, [](MoveScene&) {}, true},
        {"Move Planes off", 0, [](MoveScene&) {}, false},
        {"the map being dragged", 1,
         [](MoveScene& scene) {
             scene.startDragging();
             // A failed ASSERT leaves just this lambda; the rest of the case still runs, with the
             // test already marked as failed.
             ASSERT_TRUE(scene.screen().mapIsMoving());
         },
         false},
        {"a screen presented over the map", 1,
         [](MoveScene& scene) {
             scene.screen().presentViewController(std::make_shared<platform::ViewController>(),
                                                  false);
             scene.driver().runUntilIdle();
             ASSERT_FALSE(scene.screen().isVisible());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MoveScene scene;
        const auto planes = scene.load({{0.0, 9.99}});
        ASSERT_TRUE(planes[0]->addedAsAnnotation());
        scene.traffic.settings.setMoveShips(c.moveShips);
        c.arrange(scene);
        // Noted after arrange, which may run the loop, so that nothing but the 3 seconds below can
        // account for a change.
        const auto before = where(planes);
        // The two cases that expect a move show that 3 seconds take in a move step; an unchanged
        // coordinate in the others therefore means that the step declined.
        scene.driver().advance(3.0);
        EXPECT_EQ(moved(planes, before), c.moves ? 1u : 0u);
    }
}

TEST(MovePlanesTest, MarkersMoveAgainOnceTheDragEndsAndTheScreenIsBack) {
    MoveScene scene;
    const auto planes = scene.load({{0.0, 9.99}});
    scene.traffic.settings.setMoveShips(1);
    scene.startDragging();
    scene.driver().advance(2.0);
    scene.finger->lift();
    // Lets the region change that the drag began come to its end before the coordinates are noted.
    scene.driver().runUntilIdle();
    auto before = where(planes);
    scene.step();
    EXPECT_EQ(moved(planes, before), 1u) << "the first step after the region change";

    scene.screen().presentViewController(std::make_shared<platform::ViewController>(), false);
    scene.driver().runUntilIdle();
    before = where(planes);
    scene.driver().advance(3.0);  // the timer keeps firing while the screen is covered
    EXPECT_EQ(moved(planes, before), 0u);
    scene.screen().dismissViewController(false);
    scene.driver().runUntilIdle();
    ASSERT_TRUE(scene.screen().isVisible());
    scene.step();
    // `before` still dates from when the screen was covered, so this also shows that the aircraft
    // took up moving from the place where it had stood.
    EXPECT_EQ(moved(planes, before), 1u);
}

// The limit is all or nothing: with one aircraft too many none moves, rather than the first
// hundred. Each model is tried right at its limit and one above it.
TEST(MovePlanesTest, AtMostAHundredInViewMove) {
    struct Case {
        const char* model;
        int inView;
        bool moves;
    };
    for (const Case c : {Case{"iPhone4,1", 100, true}, Case{"iPhone4,1", 101, false},
                         Case{kSlowModel, 50, true}, Case{kSlowModel, 51, false}}) {
        SCOPED_TRACE(testing::Message() << c.model << ", " << c.inView << " in view");
        MoveScene scene(c.model);
        // Ten to a row, 0.008 degrees apart, all inside the view.
        auto at = lattice({0.04, 9.96}, 11, 10, {0.008, 0.008});
        // The lattice has 110 points, 11 rows of 10. Cut to 101, it keeps ten full rows and one
        // aircraft of the eleventh.
        at.resize(static_cast<size_t>(c.inView));
        const auto planes = scene.load(at);
        // Had the feed shown fewer than were loaded, the count would fall short of the limit that
        // the case is meant to reach.
        ASSERT_EQ(scene.screen().visiblePlaneCount(), c.inView);
        scene.traffic.settings.setMoveShips(1);
        const auto before = where(planes);
        scene.step();
        EXPECT_EQ(moved(planes, before), c.moves ? planes.size() : 0u);
    }
}

// Follows the glide in two ways, by the centre of the marker's view and by the pixels of a
// rendered frame, so that a view that moves without being drawn there would be noticed.
TEST(MovePlanesTest, AMarkerIsHalfwayThroughItsGlideHalfASecondIn) {
    MoveScene scene;
    auto& map = scene.map();
    // One flat colour for the map, so that whatever differs from it in the band below counts as
    // ink of the marker.
    map.setBaseMapRenderer(std::make_shared<kxtest::FlatBaseMap>());
    const auto planes = scene.load({{0.0, 9.98}});
    scene.traffic.settings.setMoveShips(1);
    const auto& plane = *planes[0];
    platform::HeadlessScreen screenshots(scene.traffic.fixture.window);
    const auto inkCentre = [&] {
        const platform::Image frame = screenshots.renderToImage();
        // A band across the middle of the view, clear of the toolbars and labels.
        std::vector<uint32_t> band;
        // These 80 rows lie evenly about y 240, the middle of a 480-point screen; the aircraft
        // flies along the central latitude of the region.
        const int top = 200, bottom = 280;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < frame.pixelWidth(); ++x)
                band.push_back(frame.pixel(x, y));
        }
        const auto ink =
            kxtest::inkBounds(platform::Image(frame.pixelWidth(), bottom - top, 1.0, band),
                              kxtest::FlatBaseMap::kColor);
        // The band keeps the frame's full width, so this x is the frame's own. A band without ink
        // gives -1, which no marker in view would.
        return ink ? ink->center().x : -1.0;
    };
    const Point from = map.convertCoordinate(plane.coordinate());
    const double inkFrom = inkCentre();
    scene.step();
    // The step sets the new coordinate at once and the marker follows later, so this is already
    // the point where the glide will end.
    const Point to = map.convertCoordinate(plane.coordinate());
    // With 40 points of flight the halfway mark lies 20 from either end, well clear of the
    // tolerances of 0.5 and 1 used below.
    ASSERT_GT(to.x - from.x, 20.0) << "far enough to see half of it";
    EXPECT_TRUE(map.isGliding(plane));
    EXPECT_NEAR(map.viewForAnnotation(plane)->center().x, from.x, 1.0) << "not there yet";

    scene.driver().advance(0.5);
    const double inkHalfway = inkCentre();
    EXPECT_NEAR(map.viewForAnnotation(plane)->center().x, (from.x + to.x) / 2, 0.5);
    // Compares distances rather than places, since the ink of the picture need not be centred in
    // its view.
    EXPECT_NEAR(inkHalfway - inkFrom, (to.x - from.x) / 2, 1.0);
    // The glide lets touches through: the marker can be tapped on its way.
    const auto marker = map.viewForAnnotation(plane);
    EXPECT_EQ(scene.window().hitTest(marker->center()), marker.get());

    scene.traffic.settings.setMoveShips(0);  // so that no next step starts another glide
    // The remaining half second and one frame more, so that the frame which finishes the glide has
    // run.
    scene.driver().advance(0.5 + platform::Animator::kFrameInterval);
    EXPECT_FALSE(map.isGliding(plane));
    EXPECT_NEAR(inkCentre() - inkFrom, to.x - from.x, 1.0);
}

TEST(MovePlanesTest, ASlowDeviceSetsThePositionsAtOnce) {
    MoveScene scene(kSlowModel);
    const auto planes = scene.load({{0.0, 9.98}});
    scene.traffic.settings.setMoveShips(1);
    const auto before = where(planes);
    scene.step();
    ASSERT_EQ(moved(planes, before), 1u);
    EXPECT_FALSE(scene.map().isGliding(*planes[0]));
    EXPECT_FALSE(platform::Animator::shared().isAnimating());
    // Marker views take their places when the window is laid out for a frame, so one is drawn
    // before the centre is read.
    scene.window().renderFrame();
    const Point at = scene.map().convertCoordinate(planes[0]->coordinate());
    EXPECT_NEAR(scene.map().viewForAnnotation(*planes[0])->center().x, at.x, 0.5);
}

TEST(MovePlanesTest, BackingMapRecordsNearTheViewMoveWithoutAnimation) {
    MoveScene scene;
    // Within the 100-point margin east of the view, and far beyond it.
    const auto planes = scene.load({{0.0, 10.07}, {0.0, 10.4}});
    // With 0.1 degrees across 320 points, 10.07 lies 0.02 degrees or 64 points east of the edge at
    // 10.05, and 10.4 lies 1,120 points east of it.
    ASSERT_FALSE(planes[0]->addedAsAnnotation());
    scene.traffic.settings.setMoveShips(1);
    const auto before = where(planes);
    scene.step();
    EXPECT_NE(planes[0]->coordinate(), before[0]) << "near the view";
    EXPECT_EQ(planes[1]->coordinate(), before[1]) << "far away";
    EXPECT_FALSE(planes[0]->addedAsAnnotation()) << "it waits for the feed";
    EXPECT_FALSE(scene.screen().backingMapView()->isGliding(*planes[0]));
    EXPECT_FALSE(platform::Animator::shared().isAnimating());
}

TEST(MovePlanesTest, TheUserLocationIsLeftAlone) {
    MoveScene scene;
    scene.traffic.settings.setUserLocation(1);
    scene.screen().updateScreen(false);
    auto& map = scene.map();
    const auto& user = map.userLocation();
    const Coordinate standing{0.0, 10.01};
    // Well inside the view, where an aircraft would be moved, so being out of range cannot explain
    // why it stays.
    user->setCoordinate(standing);
    const auto planes = scene.load({{0.0, 9.98}});
    scene.traffic.settings.setMoveShips(1);
    scene.window().renderFrame();
    const Point marker = map.viewForAnnotation(*user)->center();
    scene.step();
    // Half a second in, the aircraft's marker is under way, so a user marker swept along with it
    // would be off its place by now.
    scene.driver().advance(0.5);
    scene.window().renderFrame();
    EXPECT_EQ(user->coordinate(), standing);
    EXPECT_FALSE(map.isGliding(*user));
    EXPECT_EQ(map.viewForAnnotation(*user)->center(), marker);
    EXPECT_TRUE(map.isGliding(*planes[0])) << "while the aircraft glides";
}

TEST(MovePlanesTest, AStoppedAircraftSettlesAtItsReportAndStaysThere) {
    MoveScene scene;
    // Slower than the floor for dead reckoning; away from the equator, where the destination of
    // a zero distance lies a few metres off the report.
    scene.traffic.showRegion({{45.0, 10.0}, {0.1, 0.1}});
    auto plane = std::make_shared<QUILPlane>(
        "stopped", PlaneRow(kxtest::row({.lat = 45.0, .lon = 10.0, .speed = 100})));
    plane->setUp();
    // Does by hand what load() leaves to the feed: the aircraft goes into the backing map, is
    // flagged as added and is put on the visible map.
    scene.screen().backingMapView()->addAnnotation(plane);
    plane->setAddedAsAnnotation(true);
    scene.map().addAnnotation(plane);
    scene.traffic.settings.setMoveShips(1);
    const Coordinate reported = plane->coordinate();
    scene.step();
    const Coordinate settled = plane->coordinate();
    EXPECT_NE(settled, reported);
    // A thousandth of a degree of latitude is about 111 metres, ample for an offset of a few
    // metres.
    EXPECT_NEAR(settled.latitude, reported.latitude, 1e-3);
    scene.driver().advance(1.1);
    ASSERT_FALSE(scene.map().isGliding(*plane));
    scene.step();
    // Exactly equal: a second step lands on the same spot, so the small offset from the report
    // does not add up from step to step.
    EXPECT_EQ(plane->coordinate(), settled);
    EXPECT_FALSE(scene.map().isGliding(*plane)) << "the same place starts no glide";
}

}  // namespace

// Selecting an aircraft on the map screen, as the running program goes: taps on its marker,
// its callout, its title refresh, its track, and the launch flight's selection.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "map/QUILOverlayLine.h"
#include "map/QUILOverlayLineView.h"
#include "map/ksPlaneAnnotationView.h"
#include "platform/ui/detail_disclosure_button.h"
#include "platform/ui/finger.h"
#include "platform/ui/headless_screen.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"
#include "tests/mapdisplay/map_traffic_fixture.h"
#include "tests/support/golden_image.h"
#include "traffic/ksFlightPathDataManager.h"

namespace {

using platform::Coordinate;

constexpr Coordinate kHere{0.0, 10.0};
// South-east of it, clear of its callout.
constexpr Coordinate kNearby{-0.4, 10.5};

class SelectionTest : public testing::Test {
protected:
    void SetUp() override {
        map().setBaseMapRenderer(std::make_shared<kxtest::FlatBaseMap>());
        traffic.fixture.driver.runUntilIdle();
    }

    platform::MapView& map() { return *traffic.screen.mapView(); }
    kxtest::LoopDriver& driver() { return traffic.fixture.driver; }

    // The marker's centre in the window, where a finger taps it.
    // Lays the window out, as before a frame: the map's marker views with it.
    void layOut() { traffic.fixture.window->layoutIfNeeded(); }

    platform::Point markerCentre(const platform::Annotation& plane) {
        layOut();
        const auto view = map().viewForAnnotation(plane);
        EXPECT_TRUE(view);
        const auto frame = view->convertRectToView(view->bounds(), traffic.fixture.window.get());
        return {frame.midX(), frame.midY()};
    }
    void tap(platform::Point point) {
        finger.tap(point);
        driver().runUntilIdle();
    }
    void tapMarker(const QUILPlane& plane) { tap(markerCentre(plane)); }
    void tapBareMap() { tap({30, 400}); }

    // The track requests sent so far.
    std::vector<std::string> trackRequests() const {
        std::vector<std::string> urls;
        const auto& transport = *traffic.fixture.transport;
        for (size_t i = 0; i < transport.requestCount(); ++i) {
            const std::string url = transport.request(i).url();
            if (url.find("planeFlightPath.php") != std::string::npos) urls.push_back(url);
        }
        return urls;
    }
    // The record's report with another registration, as a reply would leave it, titles as
    // they were.
    static void reRegister(QUILPlane& plane, const std::string& reg) {
        plane.setReport(PlaneRow(kxtest::row({.reg = reg, .lat = 0.0, .lon = 10.0})));
    }
    static void postDataUpdate() {
        platform::NotificationCenter::defaultCenter().post(kDataUpdateNotification, nullptr);
    }

    kxtest::MapTraffic traffic;
    platform::Finger finger{*traffic.fixture.window};
};

TEST_F(SelectionTest, EveryMarkerViewShowsACalloutWithANewDetailButton) {
    const auto first = traffic.showLoose(kHere);
    layOut();
    const auto view =
        std::dynamic_pointer_cast<ksPlaneAnnotationView>(map().viewForAnnotation(*first));
    ASSERT_TRUE(view);
    const auto firstButton = view->rightCalloutAccessoryView();
    EXPECT_TRUE(view->canShowCallout());
    EXPECT_EQ(view->calloutOffset(), (platform::Point{0, 5}));
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::DetailDisclosureButton>(firstButton));

    // Off the map, the view waits for reuse; the next aircraft's answer takes it again.
    map().removeAnnotation(first);
    layOut();
    const auto next = traffic.showLoose(kNearby);
    const auto reused = traffic.screen.viewForAnnotation(map(), next);
    EXPECT_EQ(reused, view);
    EXPECT_EQ(reused->annotation(), next);
    EXPECT_TRUE(reused->canShowCallout());
    EXPECT_EQ(reused->calloutOffset(), (platform::Point{0, 5}));
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::DetailDisclosureButton>(
        reused->rightCalloutAccessoryView()));
    EXPECT_NE(reused->rightCalloutAccessoryView(), firstButton);

    // The user's position keeps the map's own marker, and tapping it selects no aircraft.
    map().userLocation()->setCoordinate(kNearby);
    map().setShowsUserLocation(true);
    EXPECT_FALSE(traffic.screen.viewForAnnotation(map(), map().userLocation()));
    driver().runUntilIdle();
    tap(markerCentre(*map().userLocation()));
    EXPECT_FALSE(traffic.screen.selectedPlane());
    EXPECT_FALSE(traffic.screen.currentADSHEX());
}

TEST_F(SelectionTest, SelectingATrackedAircraftAsksForItsTrackOnlyWhenTheHistoryTrackIsOn) {
    const struct {
        int histLine, moveShips;
        std::optional<std::string> timestamp;  // sent with the hex address; none: no request
        bool requested;
    } cases[] = {
        {0, 1, {}, false}, {2, 1, {}, false},          {1, 1, {}, true},
        {1, 2, {}, true},  {1, 0, "1700000000", true},
    };
    const auto plane = traffic.showLoose(kHere);
    // A report time with a fraction is sent without it.
    plane->setReport(PlaneRow(kxtest::row({.lat = 0.0, .lon = 10.0, .mtime = 1'700'000'000.75})));
    driver().runUntilIdle();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.histLine << " " << c.moveShips);
        traffic.settings.setHistLine(c.histLine);
        traffic.settings.setMoveShips(c.moveShips);
        const size_t before = trackRequests().size();
        tapMarker(*plane);
        EXPECT_EQ(traffic.screen.selectedPlane(), plane);
        EXPECT_EQ(traffic.screen.currentADSHEX(), plane->adsHex());
        const auto requests = trackRequests();
        ASSERT_EQ(requests.size() - before, c.requested ? 1u : 0u);
        if (c.requested) {
            const std::string query =
                "?adshex=" + plane->adsHex() + (c.timestamp ? "&tmestamp=" + *c.timestamp : "");
            EXPECT_TRUE(requests.back().ends_with(query)) << requests.back();
        }
        tapBareMap();
        EXPECT_FALSE(traffic.screen.selectedPlane());
        EXPECT_FALSE(traffic.screen.currentADSHEX());
    }
}

TEST_F(SelectionTest, TheTitleIsRebuiltOnceASecondAfterSelectionAndAtUpdatesUntilDeselected) {
    const auto plane = traffic.showLoose(kHere);
    const auto other = traffic.showLoose(kNearby);
    driver().runUntilIdle();
    tapMarker(*plane);
    const auto callout = map().calloutView();
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->title(), "G-ABCD BA123");

    reRegister(*plane, "G-BBBB");
    driver().advance(0.9);
    EXPECT_EQ(plane->title(), "G-ABCD BA123");
    driver().advance(0.2);
    EXPECT_EQ(plane->title(), "G-BBBB BA123");
    EXPECT_EQ(callout->title(), "G-BBBB BA123");
    // Once only; from now on each data update rebuilds it.
    reRegister(*plane, "G-CCCC");
    driver().advance(5.0);
    EXPECT_EQ(plane->title(), "G-BBBB BA123");
    postDataUpdate();
    driver().runUntilIdle();
    EXPECT_EQ(plane->title(), "G-CCCC BA123");

    // Another aircraft's selection ends the first one's updates.
    tapMarker(*other);
    EXPECT_EQ(traffic.screen.currentADSHEX(), other->adsHex());
    reRegister(*plane, "G-DDDD");
    postDataUpdate();
    driver().advance(2.0);
    EXPECT_EQ(plane->title(), "G-CCCC BA123");
}

TEST_F(SelectionTest, DeselectionHidesTheTrackAndTheNextTrackArrivesShown) {
    traffic.settings.setHistLine(1);
    traffic.settings.setMoveShips(1);
    // An aircraft of the table, which the feed step puts on the visible map.
    const auto plane = traffic.loadTable({kHere})[0];
    driver().advance(0.5);
    tapMarker(*plane);
    traffic.answerLatestTrackRequest(
        R"({"path": [[0.1, 10.1, 1000], [0.2, 10.2, 2000], [0.3, 10.3, 3000]]})");
    const auto first = traffic.screen.flightPathLineView();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isHidden());

    // A data update asks for the selected aircraft's track again; it is deselected before the
    // reply comes.
    const size_t asked = trackRequests().size();
    traffic.loadTable({kHere});
    ASSERT_EQ(trackRequests().size(), asked + 1);
    tapBareMap();
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(map().overlays().size(), 1u);

    traffic.answerLatestTrackRequest(R"({"path": [[0.1, 10.1, 1000], [0.3, 10.3, 3000]]})");
    EXPECT_EQ(map().overlays().size(), 1u);
    ASSERT_TRUE(traffic.screen.flightPathLineView());
    EXPECT_NE(traffic.screen.flightPathLineView(), first);
    EXPECT_FALSE(traffic.screen.flightPathLineView()->isHidden());
}

// --- The launch flight ---

class LaunchSelectionTest : public SelectionTest {
protected:
    // What a launch URL's flight does: remembered until the next reply, which lists it.
    std::vector<std::shared_ptr<QUILPlane>> launchWith(const std::string& flight,
                                                       std::vector<Coordinate> at) {
        traffic.liveData.processLaunchWithFlightNo(flight);
        return traffic.parseTable(at);
    }
};

TEST_F(LaunchSelectionTest, TheFlightIsCentredAtOnceAndSelectedAtTheNextAddedViews) {
    const auto planes = launchWith("BA123", {{0.5, 10.6}});
    driver().runUntilIdle();
    const auto& plane = planes[0];
    // Centred, not animated, on about one degree; selected only once its marker is added.
    const auto region = map().region();
    EXPECT_NEAR(region.center.latitude, 0.5, 1e-6);
    EXPECT_NEAR(region.center.longitude, 10.6, 1e-6);
    EXPECT_NEAR(std::min(region.span.latitudeDelta, region.span.longitudeDelta), 1.0, 1e-6);
    EXPECT_EQ(traffic.screen.selectPlane(), plane);
    EXPECT_FALSE(traffic.screen.selectedPlane());

    // The feed step adds it to the visible map; the views it adds carry out the selection.
    driver().advance(0.5);
    layOut();
    EXPECT_EQ(traffic.screen.selectedPlane(), plane);
    EXPECT_EQ(traffic.screen.currentADSHEX(), plane->adsHex());
    EXPECT_FALSE(traffic.screen.selectPlane());
    EXPECT_EQ(map().selectedAnnotation(), plane);
    ASSERT_TRUE(map().calloutView());
    EXPECT_EQ(map().calloutView()->title(), "G-ABCD BA123");
    const auto marker = map().viewForAnnotation(*plane);
    EXPECT_EQ(marker->superview()->subviews().back(), marker);
}

TEST_F(LaunchSelectionTest, ALaterLaunchFlightReplacesTheOneStillPending) {
    const auto shown = traffic.showLoose(kHere);
    layOut();
    traffic.screen.selectPlaneObject(shown);
    layOut();
    EXPECT_FALSE(traffic.screen.selectedPlane()) << "no views were added since";
    const auto other = traffic.showLoose(kNearby);
    traffic.screen.selectPlaneObject(other);
    layOut();
    EXPECT_EQ(traffic.screen.selectedPlane(), other);
    EXPECT_FALSE(traffic.screen.selectPlane());
}

TEST_F(LaunchSelectionTest, AFlightThatLeftTheTableBeforeItsSelectionDoesNothing) {
    const auto before = map().region();
    // The notice arrives, but the table no longer holds the flight when the map looks.
    traffic.liveData.processLaunchWithFlightNo("GONE1");
    platform::NotificationCenter::defaultCenter().post(kLaunchProcessedNotification, nullptr);
    driver().runUntilIdle();
    EXPECT_FALSE(traffic.screen.selectPlane());
    EXPECT_EQ(map().region().center.latitude, before.center.latitude);
    EXPECT_EQ(map().region().center.longitude, before.center.longitude);
    traffic.loadTable({kHere});  // answers the pending flight
}

// --- Pictures ---

// A track of twelve points across the view, climbing from the ground to 42,900 feet.
std::string climbingTrack() {
    std::string path;
    for (int i = 0; i < 12; ++i) {
        const double lat = -0.6 + 0.1 * i;
        const double lon = 9.5 + 0.06 * i;
        path += (i ? "," : "") + std::string("[") + std::to_string(lat) + "," +
                std::to_string(lon) + "," + std::to_string(i * 3900) + "]";
    }
    return R"({"path": [)" + path + "]}";
}

// The selected aircraft with its callout over its marker and its track coloured by height,
// with the history track turned on as no screen of the program can. At scale 1 only: the marker
// images are made at the scale of the process's first screen.
TEST_F(SelectionTest, PictureOfTheSelectedAircraftWithItsCalloutAndItsTrack) {
    traffic.settings.setHistLine(1);
    traffic.settings.setMoveShips(1);
    const auto plane = traffic.showLoose(kHere);
    driver().runUntilIdle();
    tapMarker(*plane);
    traffic.answerLatestTrackRequest(climbingTrack());
    platform::HeadlessScreen headless(traffic.fixture.window);
    const platform::Image frame = headless.renderToImage();

    const auto callout = map().calloutView();
    ASSERT_TRUE(callout);
    const auto body = callout->convertRectToView(callout->bounds(), traffic.fixture.window.get());
    EXPECT_TRUE(kxtest::colorAt(frame, {body.minX() + 4, body.minY() + 22},
                                platform::CalloutView::kFillColor));
    const auto button = callout->accessory()->convertRectToView(callout->accessory()->bounds(),
                                                                traffic.fixture.window.get());
    EXPECT_TRUE(kxtest::colorAt(frame, {button.midX() - 6, button.midY()},
                                platform::DetailDisclosureButton::kColor));
    EXPECT_TRUE(kxtest::matchesGolden(frame, KX_GOLDEN_DIR, "selected_aircraft"));
}

}  // namespace

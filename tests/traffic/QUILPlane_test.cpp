#include "traffic/QUILPlane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "settings/ksSettingsManager.h"
#include "tests/support/loop_driver.h"
#include "tests/traffic/plane_rows.h"
#include "traffic/ksTimeManager.h"
#include "traffic/traffic_notifications.h"

namespace {

using kxtest::LoopDriver;
using platform::Coordinate;
using platform::Json;

// Counts what the map views would hear of a record, and where: they live on the main thread.
class CoordinateWatcher final : public platform::Annotation::Observer {
public:
    int moves = 0;
    std::atomic<int> titleChanges = 0;
    std::atomic<int> titleChangesOffMain = 0;
    void annotationCoordinateDidChange(platform::Annotation&) override { ++moves; }
    void annotationTitlesDidChange(platform::Annotation&) override {
        ++titleChanges;
        if (!platform::DispatchQueue::main()->isCurrent()) ++titleChangesOffMain;
    }
};

class QUILPlaneTest : public testing::Test {
protected:
    void SetUp() override { settings.setDisplayType(0); }
    void TearDown() override { settings.setDisplayType(0); }

    std::shared_ptr<QUILPlane> make(const kxtest::RowValues& values = {}) {
        return std::make_shared<QUILPlane>("4ca7b5", PlaneRow(kxtest::row(values)));
    }

    kxtest::LoopDriver driver;
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
};

// A record is in the aircraft table for every reader before its set-up has run on the main
// thread, so it stands at its report position from the start; the set-up tells the map views and
// builds the title.
TEST_F(QUILPlaneTest, NewRecordStandsAtItsReportPositionBeforeItsSetUp) {
    const Coordinate reported{51.47, -0.45};
    auto plane = make({.lat = reported.latitude, .lon = reported.longitude});
    CoordinateWatcher watcher;
    plane->addObserver(&watcher);
    EXPECT_FALSE(plane->addedAsAnnotation());
    EXPECT_EQ(plane->coordinate(), reported);
    EXPECT_EQ(plane->threadedCoordinate(), reported);
    EXPECT_EQ(plane->mapPoint(), platform::mapPointForCoordinate(reported));
    EXPECT_EQ(plane->title(), "");

    plane->setUp();
    EXPECT_EQ(watcher.moves, 1);
    EXPECT_EQ(plane->coordinate(), reported);
    EXPECT_EQ(plane->mapPoint(), platform::mapPointForCoordinate(reported));
    EXPECT_EQ(plane->title(), "G-ABCD BA123");
    plane->removeObserver(&watcher);
}

TEST_F(QUILPlaneTest, UpdateLocationMovesOnlyWhenTheMarkerIsElsewhere) {
    auto plane = make({.lat = 10, .lon = 20});
    plane->setUp();
    CoordinateWatcher watcher;
    plane->addObserver(&watcher);

    plane->updateLocation({10, 20});
    EXPECT_EQ(watcher.moves, 0);

    plane->updateLocation({10, 20.5});
    EXPECT_EQ(watcher.moves, 1);
    EXPECT_EQ(plane->coordinate(), (Coordinate{10, 20.5}));
    EXPECT_EQ(plane->threadedCoordinate(), (Coordinate{10, 20.5}));
    EXPECT_EQ(plane->mapPoint(), platform::mapPointForCoordinate({10, 20.5}));
    plane->removeObserver(&watcher);
}

TEST_F(QUILPlaneTest, FeedUpdateMovesTheThreadedPositionButNotTheMarker) {
    auto plane = make({.lat = 10, .lon = 20});
    plane->setUp();
    plane->setReport(PlaneRow(kxtest::row({.lat = 11, .lon = 21})));
    plane->updateThreadedCoord();
    EXPECT_EQ(plane->coordinate(), (Coordinate{10, 20}));
    EXPECT_EQ(plane->threadedCoordinate(), (Coordinate{11, 21}));
    EXPECT_EQ(plane->actualCoord(), (Coordinate{11, 21}));

    // The comparison is with the marker: moving it to where it stands changes nothing.
    plane->updateLocation({10, 20});
    EXPECT_EQ(plane->threadedCoordinate(), (Coordinate{11, 21}));
}

// Where a record dead-reckons its aircraft to, against positions worked out beforehand for an
// airliner reported at 51.5 N, 0.1 W, heading east at 400 knots: five seconds of flight when its
// report is new on the server's clock, more when older, none for a stationary one.
TEST_F(QUILPlaneTest, EstimateCoordCarriesTheReportByTheServerClock) {
    constexpr double kReported = LoopDriver::kStart;
    struct Case {
        const char* what;
        std::optional<int64_t> offset;  // local clock minus server clock
        double localNow;
        int speed, altitude, dataType;
        Coordinate expected;
    };
    const Case cases[] = {
        {"new on the server's clock, local clock 30 s ahead",
         30,
         kReported + 30,
         400,
         35000,
         0,
         {51.499932620850, -0.085183054645}},
        {"no clock reply yet: the local clock stands for the server's",
         std::nullopt,
         kReported,
         400,
         35000,
         0,
         {51.499932620850, -0.085183054645}},
        {"30 s old on the server's clock",
         -10,
         kReported + 20,
         400,
         35000,
         0,
         {51.499887814826, 0.003717775342}},
        {"too slow: at its report position, scaled by the angle factors",
         30,
         kReported + 30,
         129,
         35000,
         0,
         {51.5 * 0.9999987094739651, -0.1 * 0.9999987094739651}},
        {"dataType 1 below 10000 feet",
         30,
         kReported + 30,
         400,
         9999,
         1,
         {51.5 * 0.9999987094739651, -0.1 * 0.9999987094739651}},
    };
    auto& clockOffset = ksTimeManager::sharedInstance();
    const auto savedOffset = clockOffset.globalOffset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clockOffset.setGlobalOffset(c.offset);
        driver.clock().set(c.localNow);
        const auto plane = make({.lat = 51.5,
                                 .lon = -0.1,
                                 .altitude = c.altitude,
                                 .heading = 90,
                                 .speed = c.speed,
                                 .mtime = kReported,
                                 .dataType = c.dataType});
        const Coordinate at = plane->estimateCoord();
        EXPECT_NEAR(at.latitude, c.expected.latitude, 1e-9);
        EXPECT_NEAR(at.longitude, c.expected.longitude, 1e-9);
    }
    clockOffset.setGlobalOffset(savedOffset);
}

TEST_F(QUILPlaneTest, TitleFollowsTheDisplaySetting) {
    struct Case {
        int displayType;
        std::string actualFlightNo;
        std::string title;
    };
    const Case cases[] = {
        {2, "BAW12A", "G-ABCD BA123"},  // registration and flight number, whatever else exists
        {0, "BAW", "G-ABCD BAW"},       // an actual flight number of three characters wins
        {1, "BAW12A", "G-ABCD BAW12A"},
        {0, "BA", "G-ABCD BA123"},  // two characters are not enough
        {1, "", "G-ABCD BA123"},
        {0, "ÅÄÖ", "G-ABCD ÅÄÖ"},  // characters, not bytes
        {0, "ÅÄ", "G-ABCD BA123"},
        {3, "BAW", ""},  // out of range: the title stays as it was
        {-1, "BAW", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.displayType << " '" << c.actualFlightNo << "'");
        settings.setDisplayType(c.displayType);
        auto plane = make({.actualFlightNo = c.actualFlightNo});
        plane->updateTitles();
        EXPECT_EQ(plane->title(), c.title);
        EXPECT_EQ(plane->subtitle(), "");
    }
}

TEST_F(QUILPlaneTest, TitleOfValuesThatAreNotTextUsesTheirTextForm) {
    auto plane = std::make_shared<QUILPlane>(
        "4ca7b5", PlaneRow(Json::array(
                      {"B738", "", nullptr, 123, 1.0, 2.0, 0, 0, 0, 0, "", 0, Json::array({})})));
    plane->updateTitles();
    EXPECT_EQ(plane->title(), " 123");
}

TEST_F(QUILPlaneTest, RegisteredRecordRebuildsItsTitleOnEveryDataUpdate) {
    auto plane = make({.actualFlightNo = "BAW12A"});
    plane->updateTitles();
    plane->addUpdate();
    auto& center = platform::NotificationCenter::defaultCenter();

    settings.setDisplayType(2);
    center.post(kDataUpdateNotification);
    EXPECT_EQ(plane->title(), "G-ABCD BA123");

    plane->removeUpdate();
    settings.setDisplayType(0);
    center.post(kDataUpdateNotification);
    EXPECT_EQ(plane->title(), "G-ABCD BA123");
}

TEST_F(QUILPlaneTest, TitleChangeOffTheMainThreadReachesObserversOnIt) {
    auto plane = make();
    CoordinateWatcher watcher;
    plane->addObserver(&watcher);
    platform::DispatchQueue::global()->async([plane] { plane->updateTitles(); });
    driver.runUntilIdle();
    EXPECT_EQ(watcher.titleChanges, 1);
    EXPECT_EQ(watcher.titleChangesOffMain, 0);
    EXPECT_EQ(plane->title(), "G-ABCD BA123");
    plane->removeObserver(&watcher);
}

}  // namespace

/*
 * Exercises the path from a decoded live-data reply to the table of aircraft records. A reply is
 * stored with setMainDictionary and handed out by parseLiveData, which sets the load flags at once
 * and leaves the row work to a serial queue. Part of a new record's set-up then runs on the main
 * thread, so most tests drain the loop before they look. Lookups wait for queued parses, and
 * notifications go out on the posting thread, where a recorder collects their names in order.
 * Further tests cover removal, launch flights, overlapping parses, destruction and concurrent
 * readers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/loop_driver.h"
#include "tests/traffic/plane_rows.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/traffic_notifications.h"

namespace {

using platform::Json;
using platform::NotificationCenter;

// Records the names of the notifications the parse posts, on the thread that posts them.
class PostedNames {
public:
    // Delivery on the posting thread keeps the names in the order in which they were posted. The
    // tag this lets the destructor remove the four observers in one call.
    PostedNames() {
        for (const char* name : {kLiveDataJsonUpdatedNotification, kDataUpdateNotification,
                                 kLaunchProcessedNotification, kLaunchNotPresentNotification}) {
            NotificationCenter::defaultCenter().addObserver(
                name, nullptr, NotificationCenter::Delivery::postingThread,
                [this](const platform::Notification& n) {
                    // A parse posts from its own queue while the test thread may be in take(), so
                    // both sides lock the list.
                    std::lock_guard lock(mutex_);
                    names_.push_back(n.name);
                },
                this);
        }
    }
    ~PostedNames() { NotificationCenter::defaultCenter().removeObservers(this); }

    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        // Hands over the names and leaves an empty list, so each call returns just what was posted
        // since the previous one.
        return std::exchange(names_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

Json planes(std::initializer_list<std::pair<std::string, Json>> rows) {
    return Json::object(rows);
}

// A set makes the comparisons independent of the order in which the table lists its records.
std::set<std::string> addresses(const ksLiveDataManager::PlaneArray& planes) {
    std::set<std::string> result;
    for (const auto& plane : planes)
        result.insert(plane->adsHex());
    return result;
}

class LiveDataParseTest : public testing::Test {
protected:
    // The reply must be stored before parseLiveData, which takes no reply of its own. Draining
    // afterwards finishes both the queued row work and the set-up on the main thread.
    void parse(Json reply, bool partial, bool isGlobal) {
        manager.setMainDictionary(std::move(reply));
        manager.parseLiveData(partial, isGlobal);
        driver.runUntilIdle();
    }

    // The order matters on destruction: the manager goes first and finishes its queued parses,
    // which still need the recorder to receive their notifications.
    kxtest::LoopDriver driver;
    PostedNames posted;
    ksLiveDataManager manager;
};

const std::vector<std::string> kUpdateNotifications{kLiveDataJsonUpdatedNotification,
                                                    kDataUpdateNotification};

TEST_F(LiveDataParseTest, EmptyRepliesOnlyCompleteTheFirstLoad) {
    // Four forms of empty: null, an object with no entries, an array even though it holds a valid
    // row, and a bare number. A reply has to be an object with entries to count as data.
    const Json emptyReplies[] = {Json(), Json::object({}), Json::array({kxtest::row()}), Json(3)};
    manager.processLaunchWithFlightNo("BA123");
    for (const Json& reply : emptyReplies) {
        SCOPED_TRACE(reply.toJsonText());
        ksLiveDataManager fresh;
        platform::LogCapture log;
        fresh.setMainDictionary(reply);
        fresh.parseLiveData(false, true);
        driver.runUntilIdle();
        EXPECT_EQ(log.count("We had an empty response, probably from a fast start operation"), 1u);
        EXPECT_TRUE(fresh.firstLoadComplete());
        EXPECT_FALSE(fresh.hasGotGlobalData());
        EXPECT_FALSE(fresh.timeStamp());
        EXPECT_TRUE(fresh.getPlaneArray().empty());
    }
    EXPECT_TRUE(posted.take().empty());
}

TEST_F(LiveDataParseTest, FlagsAndTimeStampByKindOfReply) {
    struct Case {
        bool partial, isGlobal;
        bool hasGotGlobalData;
    };
    // Of these combinations, just the full and global reply counts as global data. A full reply to
    // a bounded query, as at a fast start, completes the first load without setting that flag.
    for (const Case c :
         {Case{false, true, true}, Case{false, false, false}, Case{true, false, false}}) {
        ksLiveDataManager fresh;
        fresh.setMainDictionary(planes({{"4ca7b5", kxtest::row()}}));
        fresh.parseLiveData(c.partial, c.isGlobal);
        // The flags are set when the hand-out returns, before the queued work has run.
        EXPECT_TRUE(fresh.firstLoadComplete());
        EXPECT_EQ(fresh.hasGotGlobalData(), c.hasGotGlobalData);
        EXPECT_EQ(fresh.timeStamp(), driver.now());
        driver.runUntilIdle();
    }
}

TEST_F(LiveDataParseTest, KnownAddressKeepsItsRecordAndTakesTheNewReport) {
    parse(planes({{"4ca7b5", kxtest::row({.lat = 10, .lon = 20})}}), false, true);
    const auto first = manager.getPlaneObject("4ca7b5");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->coordinate(), (platform::Coordinate{10, 20}));  // set up on the main thread

    parse(planes({{"4ca7b5", kxtest::row({.reg = "G-WXYZ", .lat = 11, .lon = 21, .speed = 300})}}),
          false, true);
    const auto second = manager.getPlaneObject("4ca7b5");
    // The same pointer comes back, so whoever holds the record sees the new report without another
    // lookup.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->planeReg().stringValue(), "G-WXYZ");
    EXPECT_EQ(second->report().speed().intValue(), 300);
    EXPECT_EQ(second->threadedCoordinate(), (platform::Coordinate{11, 21}));
    EXPECT_EQ(second->mapPoint(), platform::mapPointForCoordinate({11, 21}));
    // A parse moves the threaded coordinate and the map point but not coordinate(), which keeps
    // the value from the set-up on the main thread.
    EXPECT_EQ(second->coordinate(), (platform::Coordinate{10, 20}));
    EXPECT_TRUE(second->timestamp().isNull());
}

TEST_F(LiveDataParseTest, ValuesAreKeptAsTheReplyGivesThem) {
    // No value is converted on the way in: 123 stays an integer, 35000.0 a double and "51.5" text.
    // Conversion happens on reading, so doubleValue() still gives 51.5 for the text latitude.
    parse(planes({{"4ca7b5", Json::array({"B738", "R", "G-ABCD", 123, "51.5", -0.45, 35000.0, 90,
                                          450, 1.7e9, 7000, "1", nullptr})}}),
          false, true);
    const PlaneRow row = manager.getPlaneObject("4ca7b5")->report();
    EXPECT_TRUE(row.planeFlightNo().isInteger());
    EXPECT_TRUE(row.lat().isText());
    EXPECT_DOUBLE_EQ(row.lat().doubleValue(), 51.5);
    EXPECT_TRUE(row.altitude().isDouble());
    EXPECT_TRUE(row.squawk().isInteger());
    EXPECT_TRUE(row.dataType().isText());
    EXPECT_TRUE(row.planeActualFlightNo().isNull());
}

TEST_F(LiveDataParseTest, RowsThatAreNotThirteenValuesAreSkippedWhole) {
    parse(planes({{"known1", kxtest::row({.reg = "G-KEEP"})}}), false, true);
    // This row has fourteen values and the next one twelve. The long row is accepted and its first
    // thirteen positions read as usual, while a row with fewer than thirteen is skipped.
    Json longRow =
        Json::array({"A320", "R", "G-LONG", "F", 1.0, 2.0, 1, 2, 3, 4, "s", 0, "a", "x"});
    Json shortRow = Json::array({"A320", "R", "G-SHRT", "F", 1.0, 2.0, 1, 2, 3, 4, "s", 0});
    // This is a full reply, yet known1 survives with its earlier registration: being listed is
    // enough to keep an aircraft, even if its row cannot be used. The unusable rows for new
    // addresses create no record.
    parse(planes({{"known1", shortRow},
                  {"long01", longRow},
                  {"short1", shortRow},
                  {"text01", "not a row"},
                  {"null01", nullptr}}),
          false, true);
    EXPECT_EQ(addresses(manager.getPlaneArray()), (std::set<std::string>{"known1", "long01"}));
    EXPECT_EQ(manager.getPlaneObject("known1")->planeReg().stringValue(), "G-KEEP");
    EXPECT_EQ(manager.getPlaneObject("long01")->planeReg().stringValue(), "G-LONG");
}

TEST_F(LiveDataParseTest, FullRepliesRemoveWhatTheyDoNotListPartialOnesNothing) {
    parse(planes({{"aaaaaa", kxtest::row()}, {"bbbbbb", kxtest::row()}}), false, true);
    const auto b = manager.getPlaneObject("bbbbbb");

    parse(planes({{"cccccc", kxtest::row()}}), true, false);  // bounded refresh
    EXPECT_EQ(addresses(manager.getPlaneArray()),
              (std::set<std::string>{"aaaaaa", "bbbbbb", "cccccc"}));
    EXPECT_TRUE(manager.getRemoveArray().empty());

    // A full reply removes unlisted aircraft even when it is not global. The removed records can
    // then be read from getRemoveArray(), which the partial reply had left empty.
    parse(planes({{"aaaaaa", kxtest::row()}}), false, false);  // fast start
    EXPECT_EQ(addresses(manager.getPlaneArray()), (std::set<std::string>{"aaaaaa"}));
    EXPECT_EQ(addresses(manager.getRemoveArray()), (std::set<std::string>{"bbbbbb", "cccccc"}));

    // Listed again after its removal, an address gets a new record.
    parse(planes({{"bbbbbb", kxtest::row()}}), true, false);
    EXPECT_NE(manager.getPlaneObject("bbbbbb"), b);
    EXPECT_FALSE(manager.getPlaneObject("zzzzzz"));
}

TEST_F(LiveDataParseTest, BoundedReplyArrivingDuringAFullParseDoesNotMakeItRemoveWhatItListed) {
    // Holds the serial queue so that both replies are handed out before either is worked on.
    std::promise<void> release;
    // share() is needed for a copyable lambda, as one that holds a plain std::future can only be
    // moved.
    manager.serialQueue()->async([future = release.get_future().share()] { future.wait(); });

    manager.setMainDictionary(
        planes({{"aaaaaa", kxtest::row()}, {"bbbbbb", kxtest::row()}, {"cccccc", kxtest::row()}}));
    manager.parseLiveData(false, true);
    // The second reply replaces the stored dictionary while the first parse is still waiting. If
    // the full parse took its list of addresses from the stored dictionary when it ran, it would
    // find aaaaaa and dddddd and drop bbbbbb and cccccc.
    manager.setMainDictionary(planes({{"aaaaaa", kxtest::row()}, {"dddddd", kxtest::row()}}));
    manager.parseLiveData(true, false);
    // The queue has to be released before the drain, which would otherwise wait for work that
    // cannot proceed.
    release.set_value();
    driver.runUntilIdle();

    EXPECT_EQ(addresses(manager.getPlaneArray()),
              (std::set<std::string>{"aaaaaa", "bbbbbb", "cccccc", "dddddd"}));
}

TEST_F(LiveDataParseTest, LookupsDuringAParseSeeAllOfItsWork) {
    std::vector<std::pair<std::string, Json>> rows;
    for (int i = 0; i < 2000; ++i)
        rows.emplace_back("a" + std::to_string(100000 + i), kxtest::row());
    manager.setMainDictionary(Json::object(rows));
    manager.parseLiveData(false, true);
    // The lookup itself waits for the parse queued before it, so it returns the complete table and
    // not a part of it. The address a101999 below is the last row, 100000 + 1999.
    EXPECT_EQ(manager.getPlaneArray().size(), 2000u);  // the queued work has not been drained
    EXPECT_TRUE(manager.getPlaneObject("a101999"));
    driver.runUntilIdle();
}

// Readers off the main thread (the map screen's filters) meet new records before their set-up
// has run there: each already stands at its report position.
TEST_F(LiveDataParseTest, NewRecordsStandAtTheirReportPositionBeforeTheMainThreadSetsThemUp) {
    manager.setMainDictionary(planes({{"4ca7b5", kxtest::row({.lat = 48.5, .lon = 2.25})}}));
    manager.parseLiveData(false, true);
    const auto plane = manager.getPlaneObject("4ca7b5");  // the main queue has not run
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->threadedCoordinate(), (platform::Coordinate{48.5, 2.25}));
    EXPECT_EQ(plane->mapPoint(), platform::mapPointForCoordinate({48.5, 2.25}));
    driver.runUntilIdle();
}

// Destroyed while a parse's work is still queued, a manager waits for the end of that parse.
TEST_F(LiveDataParseTest, ADestroyedManagerFirstFinishesItsParses) {
    // Whether the parse is still queued when the scope ends is a matter of timing, so the test
    // repeats it many times.
    for (int round = 0; round < 50; ++round) {
        {
            ksLiveDataManager fresh;
            fresh.setMainDictionary(planes({{"4ca7b5", kxtest::row()}}));
            fresh.parseLiveData(false, true);
        }
        // The loop is not run here: both notifications must already have been posted by the time
        // the destructor returns.
        ASSERT_EQ(posted.take(), kUpdateNotifications) << round;
    }
}

TEST_F(LiveDataParseTest, NewRecordsAreInTheTableWhenTheUpdateIsPosted) {
    size_t seen = 0;
    // The handler reads the table from inside the notification, so this also shows that a lookup
    // made there does not deadlock with the parse that posted it.
    NotificationCenter::defaultCenter().addObserver(
        kLiveDataJsonUpdatedNotification, nullptr, NotificationCenter::Delivery::postingThread,
        [&](const platform::Notification&) { seen = manager.getPlaneArray().size(); }, &seen);
    parse(planes({{"aaaaaa", kxtest::row()}, {"bbbbbb", kxtest::row()}}), false, true);
    // The handler holds a reference to the local variable seen, so it must be gone before the test
    // returns.
    NotificationCenter::defaultCenter().removeObservers(&seen);
    EXPECT_EQ(seen, 2u);
}

TEST_F(LiveDataParseTest, NotificationsFollowEveryNonEmptyParseInOrder) {
    // Two aircraft share BA123, yet one match notice is expected. The third number contains format
    // and quote characters and must be compared as plain text.
    const Json reply = planes({{"aaaaaa", kxtest::row({.flightNo = "BA123"})},
                               {"bbbbbb", kxtest::row({.flightNo = "BA123"})},
                               {"cccccc", kxtest::row({.flightNo = "%@' OR 1=1"})}});
    struct Case {
        std::optional<std::string> launchFlight;
        std::vector<std::string> expected;
    };
    // The launch notice comes after the two update notices, so its handlers find the table already
    // updated.
    auto with = [](const char* last) {
        auto names = kUpdateNotifications;
        names.push_back(last);
        return names;
    };
    const Case cases[] = {
        {std::nullopt, kUpdateNotifications},
        {"BA123", with(kLaunchProcessedNotification)},
        {"%@' OR 1=1", with(kLaunchProcessedNotification)},
        {"ba123", with(kLaunchNotPresentNotification)},  // exact, case-sensitive
        {"BA12", with(kLaunchNotPresentNotification)},
    };
    // The cases share one manager and its table. Each launch is answered within its own round, so
    // nothing is pending when the next begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launchFlight.value_or("no launch"));
        if (c.launchFlight) manager.processLaunchWithFlightNo(*c.launchFlight);
        parse(reply, false, true);
        EXPECT_EQ(posted.take(), c.expected);
    }
}

TEST_F(LiveDataParseTest, PendingLaunchWaitsForANonEmptyReplyAndIsAnsweredOnce) {
    manager.processLaunchWithFlightNo("BA999");
    manager.processLaunchWithFlightNo("BA123");  // replaces the first
    // An empty reply neither answers the pending launch nor uses it up: BA123 is still announced
    // by the next reply.
    parse(Json::object({}), false, true);
    EXPECT_TRUE(posted.take().empty());

    parse(planes({{"aaaaaa", kxtest::row({.flightNo = "BA123"})}}), false, true);
    EXPECT_EQ(posted.take().back(), kLaunchProcessedNotification);
    EXPECT_EQ(manager.getFlightnoObject()->adsHex(), "aaaaaa");  // the number is kept

    parse(planes({{"aaaaaa", kxtest::row({.flightNo = "BA123"})}}), false, true);
    // The launch was answered by the previous parse, so the same flight in a later reply brings
    // just the two update notices.
    EXPECT_EQ(posted.take(), kUpdateNotifications);
}

TEST_F(LiveDataParseTest, FlightLookupsWithoutAMatch) {
    EXPECT_FALSE(manager.getFlightnoObject());  // no launch flight stored
    parse(planes({{"aaaaaa", kxtest::row({.flightNo = ""})}}), false, true);
    EXPECT_FALSE(manager.flightNoExists("BA123"));
    EXPECT_FALSE(manager.flightNoExists("BA"));
}

// A launch URL with an empty flight number names no flight, even when some aircraft has none.
TEST_F(LiveDataParseTest, AnEmptyFlightNumberNamesNoFlight) {
    manager.processLaunchWithFlightNo("");
    parse(planes({{"aaaaaa", kxtest::row({.flightNo = ""})}}), false, true);
    // The launch is answered as not present although the aircraft's flight number is equally
    // empty, since an empty number matches nothing.
    EXPECT_EQ(posted.take().back(), kLaunchNotPresentNotification);
    EXPECT_FALSE(manager.flightNoExists(""));
    EXPECT_FALSE(manager.getFlightnoObject());
}

TEST_F(LiveDataParseTest, OverlappingParsesAnnounceALaunchOnce) {
    manager.processLaunchWithFlightNo("BA123");
    const Json reply = planes({{"aaaaaa", kxtest::row({.flightNo = "BA123"})}});
    // The eight parses are handed out without draining, so several may be waiting with the launch
    // still pending. The first to match must use it up, while all eight still post their update.
    for (int i = 0; i < 8; ++i) {
        manager.setMainDictionary(reply);
        manager.parseLiveData(false, true);
    }
    driver.runUntilIdle();
    const auto names = posted.take();
    EXPECT_EQ(std::count(names.begin(), names.end(), kLaunchProcessedNotification), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), kLiveDataJsonUpdatedNotification), 8);
}

// Readers on the main thread and on another thread take records and read their fields while replies
// with moving positions are parsed: every read sees one report and one position pair whole.
TEST_F(LiveDataParseTest, RecordsStayWholeForReadersWhileRepliesAreParsed) {
    constexpr int kAircraft = 500;
    // Every value in a row comes from the round number, so a mixed read shows itself: registration
    // R7 with speed 8, or latitude 7 with longitude 8, counts as torn.
    auto reply = [](int round) {
        std::vector<std::pair<std::string, Json>> rows;
        for (int i = 0; i < kAircraft; ++i) {
            const double step = round;
            rows.emplace_back("p" + std::to_string(i),
                              kxtest::row({.reg = "R" + std::to_string(round),
                                           .lat = step,
                                           .lon = step,
                                           .speed = round}));
        }
        return Json::object(rows);
    };
    std::atomic<bool> stop{false};
    // Atomic because check() runs on the reader thread and on the main thread at once.
    std::atomic<int> torn{0};
    auto check = [&](const ksLiveDataManager::PlaneArray& planes) {
        for (const auto& plane : planes) {
            const PlaneRow row = plane->report();
            if (row.planeReg().stringValue() != "R" + std::to_string(row.speed().intValue()))
                ++torn;
            const auto at = plane->threadedCoordinate();
            if (at.latitude != at.longitude) ++torn;
            // Each position has equal latitude and longitude, and so has its map point's.
            const auto back = platform::coordinateForMapPoint(plane->mapPoint());
            // Converting to a map point and back rounds, so this comparison has a small tolerance.
            // The coordinate pair above is stored unchanged and compared exactly.
            if (std::fabs(back.latitude - back.longitude) > 1e-9) ++torn;
            (void)plane->title();
        }
    };
    // A thread of its own: work on the pool would count as work that draining waits for.
    std::thread reader([&] {
        while (!stop)
            check(manager.getPlaneArray());
    });
    for (int round = 1; round <= 20; ++round) {
        manager.setMainDictionary(reply(round));
        manager.parseLiveData(false, true);
        check(manager.getPlaneArray());
        driver.runUntilIdle();  // runs the new records' set-up on this thread
    }
    // The reader loops until this is set, so join() would never return if it came first.
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // Each round lists the same 500 addresses, so twenty replies update the records and neither
    // add nor remove any.
    EXPECT_EQ(manager.getPlaneArray().size(), static_cast<size_t>(kAircraft));
}

}  // namespace

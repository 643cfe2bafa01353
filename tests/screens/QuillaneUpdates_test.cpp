/*
 * Runs the message check against a small web server on loopback and watches what it stores and
 * announces. A test records the last number seen, serves a page, starts the check and lets the
 * main loop run until idle; then it compares the stored number, the announced addresses and
 * sometimes the requests received or the log. Server handlers run on other threads, so what they
 * share with the test is guarded by a mutex. The final test replaces the server with a recording
 * transport to look at the network probe alone.
 */
#include "screens/QuillaneUpdates.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "map/map_notifications.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/recording_transport.h"
#include "tests/net/loopback_server.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"

namespace {

using platform::UserDefaults;
using Network = kxtest::FixedRoutes::Network;
constexpr const char* kLastKey = QuillaneUpdates::kLastMessageKey;

// The maker's site on loopback, serving a message page the test sets, and the checks run as the
// program runs them: off the main thread, announcing on it.
class MessageCheckTest : public testing::Test {
protected:
    MessageCheckTest() {
        // The checker finds its site through this default, so it has to be set before a check
        // starts. Without the recorded number each test begins as a first check would.
        UserDefaults::standard().setString("ksMakerSiteAddress", server.baseAddress());
        UserDefaults::standard().remove(kLastKey);
        // Stopping the server waits for the connections the transport keeps open.
        server.routes().set_keep_alive_timeout(1);
        server.routes().Get(QuillaneUpdates::kMessagePagePath,
                            [this](const httplib::Request&, httplib::Response& response) {
                                std::unique_lock lock(mutex);
                                // Keeps the highest number of requests that were inside the
                                // handler together, which is how checks running side by side would
                                // show.
                                mostAtOnce = std::max(mostAtOnce, ++inFlight);
                                arrived.notify_all();
                                if (waitForOverlap) {
                                    // The wait gives up the lock, so a second request can enter
                                    // and end it early. When checks run one by one nobody comes,
                                    // and the reply goes out after 300 milliseconds.
                                    arrived.wait_for(lock, std::chrono::milliseconds(300),
                                                     [this] { return inFlight > 1; });
                                }
                                --inFlight;
                                response.status = status;
                                response.set_content(page, "text/html");
                            });
        // The root page answers the network probe that goes ahead of the message page.
        server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<p>site</p>", "text/html");
        });
        // Delivery on the main queue means the list of announcements is touched on the main thread
        // alone and needs no lock.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            kMessagingNotification, nullptr, platform::NotificationCenter::Delivery::mainQueue,
            [this](const platform::Notification& notification) {
                onMainThread &= platform::RunLoop::main().isCurrentThread();
                announced.push_back(std::any_cast<std::string>(notification.userInfo));
            });
    }
    ~MessageCheckTest() override {
        // The observer captures this fixture, so it is removed first. The defaults are shared by
        // the process, and the loopback address would otherwise be left for later tests.
        platform::NotificationCenter::defaultCenter().removeObserver(observer);
        UserDefaults::standard().remove("ksMakerSiteAddress");
        UserDefaults::standard().remove(kLastKey);
    }

    void serve(std::string text, int replyStatus = 200) {
        // A server thread may be reading the page and status at this moment, so both change
        // together under the lock.
        std::lock_guard lock(mutex);
        page = std::move(text);
        status = replyStatus;
    }
    void record(std::optional<int64_t> last) {
        if (last) {
            UserDefaults::standard().setInteger(kLastKey, *last);
        } else {
            // Having no number and having a recorded 0 are different states, though the check
            // treats both as a first one.
            UserDefaults::standard().remove(kLastKey);
        }
    }
    void check() {
        QuillaneUpdates::appLaunched();
        // The check works off the main thread, so the loop has to run until the check is over and
        // its announcement has been delivered.
        driver.runUntilIdle();
    }
    std::optional<int64_t> recorded() const {
        // The key is looked for first, since the integer alone could not tell a missing number
        // from a stored 0.
        if (!UserDefaults::standard().hasKey(kLastKey)) return std::nullopt;
        return UserDefaults::standard().integerForKey(kLastKey);
    }
    size_t pageFetches() const {
        size_t fetches = 0;
        // Each match adds 1. Requests for the root page are received too and must not count.
        for (const auto& received : server.received())
            fetches += received.target == QuillaneUpdates::kMessagePagePath;
        return fetches;
    }

    kxtest::LoopDriver driver;
    // Reachable is the default for the fixture; a test that needs other routes creates a second
    // object, which holds for its own scope.
    kxtest::FixedRoutes routes{Network::reachable};
    kxtest::LoopbackServer server;
    std::mutex mutex;
    std::condition_variable arrived;
    std::string page;             // guarded by mutex
    int status = 200;             // guarded by mutex
    bool waitForOverlap = false;  // guarded by mutex
    int inFlight = 0;             // guarded by mutex
    int mostAtOnce = 0;           // guarded by mutex
    platform::NotificationCenter::Token observer;
    std::vector<std::string> announced;
    bool onMainThread = true;
};

TEST_F(MessageCheckTest, EachPageAgainstTheNumberRecordedStoresAndAnnouncesAsItShould) {
    struct Case {
        const char* name;
        std::optional<int64_t> recorded;
        std::string page;
        std::optional<int64_t> stored;
        std::vector<std::string> announced;
        int status = 200;
    };
    // Equality is what keeps the stored number, not being lower. From 14, a page with 15 stores 15
    // and announces it, and one with 3 stores 3 silently, after which 4 counts as new. An address
    // that may not be shown still has its number stored, so 15 replaces 14 without an
    // announcement.
    const Case cases[] = {
        {"a first check only records", std::nullopt, "<---14,http://m.example/14.html--->", 14, {}},
        {"a recorded 0 is a first check too", 0, "<---15,http://m.example/15.html--->", 15, {}},
        {"a higher number is announced",
         14,
         "<!--<---15,http://m.example/15.html--->-->",
         15,
         {"http://m.example/15.html"}},
        {"a lower number is only stored", 14, "<---3,http://m.example/3.html--->", 3, {}},
        {"and a higher one after it is announced",
         3,
         "<---4,https://m.example/4--->",
         4,
         {"https://m.example/4"}},
        {"the same number changes nothing", 14, "<---14,http://m.example/14.html--->", 14, {}},
        {"no comma changes nothing", 14, "<---15 http://m.example/15.html--->", 14, {}},
        {"no markers change nothing", 14, "<p>no message today</p>", 14, {}},
        {"a number that is no number counts as 0, lower",
         14,
         "<---news,http://m.example/--->",
         0,
         {}},
        {"<br> reaches the map as a line break",
         14,
         "<---15,http://m.example/a<br>b--->",
         15,
         {"http://m.example/a\nb"}},
        {"an address that is not a web address is not announced",
         14,
         "<---15,javascript:alert(1)--->",
         15,
         {}},
        {"a page that is not ASCII reads as empty",
         14,
         "<---15,http://m.example/caf\xc3\xa9.html--->",
         14,
         {}},
        {"an error page is no message page",
         14,
         "<---15,http://m.example/15.html--->",
         14,
         {},
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        // Each case sets its own starting number, so it does not depend on what the case before it
        // stored.
        record(c.recorded);
        serve(c.page, c.status);
        check();
        EXPECT_EQ(recorded(), c.stored);
        EXPECT_EQ(announced, c.announced);
    }
    // One delivery off the main thread in any of the cases leaves this false.
    EXPECT_TRUE(onMainThread);
}

TEST_F(MessageCheckTest, AMessageIsAnnouncedOnce) {
    record(14);
    serve("<---15,http://m.example/15.html--->");
    check();
    check();
    EXPECT_EQ(announced, std::vector<std::string>{"http://m.example/15.html"});
    // Two fetches show that the second check did read the page and kept quiet because 15 was
    // already recorded.
    EXPECT_EQ(pageFetches(), 2u);
}

TEST_F(MessageCheckTest, AnAddressThatIsNoWebAddressIsLogged) {
    record(14);
    serve("<---15, http://m.example/15.html--->");  // a blank before it: no address at all
    // The capture has to exist before the check runs, or the line would be missed.
    platform::LogCapture log;
    check();
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(log.count("Message 15 is not shown"), 1u);
}

TEST_F(MessageCheckTest, WithoutANetworkRouteThePageIsNotFetched) {
    kxtest::FixedRoutes loopbackOnly{Network::loopbackOnly};
    record(14);
    serve("<---15,http://m.example/15.html--->");
    check();
    // The server is on loopback and could have answered, so zero requests means the check stopped
    // by itself, before even the probe.
    EXPECT_EQ(server.receivedCount(), 0u);
    EXPECT_EQ(recorded(), 14);
    EXPECT_TRUE(announced.empty());
}

TEST_F(MessageCheckTest, RoutingTablesThatCannotBeReadAreLoggedAndFetchNothing) {
    kxtest::FixedRoutes unreadable{Network::unreadable};
    record(14);
    serve("<---15,http://m.example/15.html--->");
    platform::LogCapture log;
    check();
    EXPECT_EQ(log.count("Error. Could not recover network reachability flags"), 1u);
    EXPECT_EQ(server.receivedCount(), 0u);
}

TEST_F(MessageCheckTest, ChecksStartedTogetherRunOneAfterTheOther) {
    // The page waits a while for a second request to come in beside the first; checks that ran
    // side by side would both read the old number and both announce.
    serve("<---15,http://m.example/15.html--->");
    {
        std::lock_guard lock(mutex);
        waitForOverlap = true;
    }
    record(14);
    // Both checks are started before the loop gets to run, so the second is waiting while the
    // first is still fetching.
    QuillaneUpdates::appLaunched();  // the launch
    QuillaneUpdates::appLaunched();  // a quick return to the foreground
    driver.runUntilIdle();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(mostAtOnce, 1);
    }
    // The first check stores 15 before the second reads the number; the second then finds 15 equal
    // to 15 and announces nothing.
    EXPECT_EQ(announced, std::vector<std::string>{"http://m.example/15.html"});
    EXPECT_EQ(recorded(), 15);
}

TEST(MessageCheckProbeTest, TheNetworkTestProbesTheSitesRootWithoutWaitingForIt) {
    kxtest::LoopDriver driver;
    kxtest::FixedRoutes routes{Network::reachable};
    auto transport = std::make_shared<platform::RecordingTransport>();
    platform::setHttpTransport(transport);
    UserDefaults::standard().setString("ksMakerSiteAddress", "http://m.example/site/");
    QuillaneUpdates checker;
    // The test prepares no reply for the probe, and the answer is true all the same: it rests on
    // the routes and on the request having been sent.
    EXPECT_TRUE(checker.connectedToNetwork());
    ASSERT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(transport->request(0).url(), "http://m.example/");
    EXPECT_EQ(transport->request(0).timeoutInterval(), QuillaneUpdates::kProbeTimeout);
    // A site address the probe cannot go to is no network.
    UserDefaults::standard().setString("ksMakerSiteAddress", "ftp://m.example/");
    // The routes are still reachable here, so it is the address alone that turns the answer to
    // false.
    EXPECT_FALSE(checker.connectedToNetwork());
    UserDefaults::standard().remove("ksMakerSiteAddress");
    // The transport is global to the process, so the recorder is taken out again for the tests
    // that follow.
    platform::setHttpTransport(nullptr);
}

}  // namespace

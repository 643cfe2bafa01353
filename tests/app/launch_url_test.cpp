// URLs handed to the running program: launch URLs of its own scheme, and the return of a login
// that the social client waits for.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "app/AppDelegate.h"
#include "app/login_return.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/recording_transport.h"
#include "settings/ksSettingsManager.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"
#include "tests/traffic/plane_rows.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/traffic_notifications.h"

namespace {

using platform::NotificationCenter;
using platform::UserDefaults;

// The user defaults keys under which a URL's `screen` and `merltest` values are stored.
constexpr const char* kScreenKey = "ksPlaneDetailsScreen";
constexpr const char* kTestFlagKey = "kMERLBETA";

// The flight numbers of the aircraft in the reply that follows each launch URL: one for each
// text a URL may hand over, and its near misses.
const std::vector<std::string> kFlightsInTheReply = {"BAW123", "BA 123", "BA+123", "BA%20123",
                                                     "A",      "B",      "a",      "\xC3\xA9"};

// A launched program, and what the live data says of a launch flight after a reply.
class LaunchURLTest : public testing::Test {
protected:
    // The observers are in place before the program launches. One launch serves all the cases of a
    // test, so whatever a URL leaves behind has to be cleared between cases.
    LaunchURLTest() {
        platform::setHttpTransport(transport);
        registerMapScreenLayout();
        for (const char* name : {kLaunchProcessedNotification, kLaunchNotPresentNotification}) {
            // Delivery on the posting thread means the callback may run outside the test's thread,
            // so it takes the lock. The last argument, `this`, is the owner by which the
            // destructor removes both observers.
            NotificationCenter::defaultCenter().addObserver(
                name, nullptr, NotificationCenter::Delivery::postingThread,
                [this](const platform::Notification& notification) {
                    std::lock_guard lock(mutex);
                    heard.push_back(notification.name);
                },
                this);
        }
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunching();
        driver.runUntilIdle();
    }
    // The observers go first, because their callback writes to members of this fixture. The
    // transport stays installed until the delegate is gone and the loop is empty.
    ~LaunchURLTest() override {
        NotificationCenter::defaultCenter().removeObservers(this);
        delegate.reset();
        driver.runUntilIdle();
        platform::setHttpTransport(nullptr);
    }

    // Clears all three places a URL's values reach: the defaults in memory, their file, which
    // synchronize() rewrites, and the settings manager's running value. A key left by one case
    // would otherwise pass for the work of the next.
    static void forgetHandedValues() {
        UserDefaults::standard().remove(kScreenKey);
        UserDefaults::standard().remove(kTestFlagKey);
        UserDefaults::standard().synchronize();
        ksSettingsManager::sharedInstance().setMERLTest(0);
    }

    // The next data reply, parsed whole: the launch flight's notification follows it.
    std::vector<std::string> notificationsAfterTheNextReply() {
        // One row for each flight number, under the keys "400000" to "400007". The near misses sit
        // beside the right answers, so a URL decoded wrongly, "BA+123" read as "BA 123" for
        // instance, would select another row and be noticed.
        std::vector<std::pair<std::string, platform::Json>> members;
        for (size_t i = 0; i < kFlightsInTheReply.size(); ++i) {
            members.emplace_back("40000" + std::to_string(i),
                                 kxtest::row({.flightNo = kFlightsInTheReply[i]}));
        }
        {
            // Held in a scope of its own, as the callback needs the same mutex while the reply is
            // parsed and would otherwise wait for this function.
            std::lock_guard lock(mutex);
            heard.clear();
        }
        // The reply has to be in place before parseLiveData() reads it.
        liveData().setMainDictionary(platform::Json::object(members));
        liveData().parseLiveData(false, true);
        // Lets the work that the parse set off finish, so that `heard` is complete when it is
        // copied out under the lock.
        driver.runUntilIdle();
        std::lock_guard lock(mutex);
        return heard;
    }

    // Shared by the whole process, so a launch flight that no reply has answered would stay for
    // the next case.
    static ksLiveDataManager& liveData() { return ksLiveDataManager::sharedInstance(); }

    kxtest::LoopDriver driver;
    // The message checks find no network, so they send nothing the recording transport holds.
    kxtest::FixedRoutes routes{kxtest::FixedRoutes::Network::loopbackOnly};
    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::unique_ptr<AppDelegate> delegate;
    // Guards `heard` between the test and the threads that post.
    std::mutex mutex;
    std::vector<std::string> heard;  // guarded by mutex: posted on the global queue
};

// Each URL is opened, then a reply is parsed to see which flight was handed over, and at last the
// defaults file is read for the other two values. The query is decoded once, so "BA%2520123" gives
// "BA%20123"; a plus sign stays a plus; of two flights the last one wins; and "flight=A=B" gives
// "A".
TEST_F(LaunchURLTest, EachURLIsAnsweredAndItsKeysApplied) {
    const struct {
        const char* url;
        bool answer;
        // The flight handed to the live data, found in the next reply unless it is empty.
        std::optional<std::string> flight;
        // No value here means that the key must not be stored at all. "screen=" is different, as
        // it stores 0.
        std::optional<int64_t> screen;  // stored under "ksPlaneDetailsScreen"
        // Numbers are read from the front up to the first character that does not fit: "%2042abc"
        // decodes to " 42abc" and gives 42, "+7" gives 7, and "abc" gives 0.
        std::optional<int> testFlag;    // MERLTest and "kMERLBETA"
    } cases[] = {
        {"kskestrix://?flight=BAW123&screen=2", true, "BAW123", 2, {}},
        {"kskestrix://?flight", true, {}, {}, {}},
        {"kskestrix://", true, {}, {}, {}},
        {"kskestrix:", true, {}, {}, {}},
        {"kskestrix://?", true, {}, {}, {}},
        {"kskestrix://?flight=BA%20123", true, "BA 123", {}, {}},
        {"kskestrix://?flight=BA+123", true, "BA+123", {}, {}},
        {"kskestrix://?flight=BA%2520123", true, "BA%20123", {}, {}},
        {"kskestrix://?flight=A&flight=B", true, "B", {}, {}},
        {"kskestrix://?flight=", true, "", {}, {}},
        {"kskestrix://?Flight=A", true, {}, {}, {}},
        {"kskestrix://?fl%69ght=A", true, "A", {}, {}},
        {"kskestrix://?flight=A=B", true, "A", {}, {}},
        {"kskestrix://?&&flight=A&", true, "A", {}, {}},
        // Without a host, and with a path; the fragment is not the query.
        {"kskestrix:?flight=A", true, "A", {}, {}},
        {"kskestrix://host/path?flight=A#flight=B", true, "A", {}, {}},
        {"kskestrix://#flight=B", true, {}, {}, {}},
        // A part that does not decode is skipped; the others are applied all the same.
        {"kskestrix://?flight=%FF&screen=3", true, {}, 3, {}},
        {"kskestrix://?flight=%4&screen=3", true, {}, 3, {}},
        {"kskestrix://?flight=%C3%A9&flight=%C3", true, "\xC3\xA9", {}, {}},
        {"kskestrix://?merltest=5", true, {}, {}, 5},
        {"kskestrix://?merltest=2", true, {}, {}, 2},
        {"kskestrix://?merltest=abc", true, {}, {}, 0},
        {"kskestrix://?screen=&merltest=%2042abc", true, {}, 0, 42},
        {"kskestrix://?screen=+7&merltest=-7", true, {}, 7, -7},
        // Integers saturate at the 32-bit limits instead of wrapping.
        {"kskestrix://?screen=2147483648&merltest=4294967297", true, {}, INT_MAX, INT_MAX},
        {"kskestrix://?screen=-2147483649&merltest=-99999999999999999999",
         true,
         {},
         INT_MIN,
         INT_MIN},
        {"kskestrix://?screen=2147483647&merltest=-2147483648", true, {}, INT_MAX, INT_MIN},
        {"kskestrix://?merltest=1&screen=1&flight=A", true, "A", 1, 1},
        // The scheme is compared exactly; another scheme has no login waiting for it.
        {"KSKESTRIX://?flight=A&screen=1", false, {}, {}, {}},
        {"Kskestrix:?flight=A", false, {}, {}, {}},
        {"fb42hd://authorize#access_token=T&state=S", false, {}, {}, {}},
        // Not URLs.
        {"", false, {}, {}, {}},
        {"flight=A", false, {}, {}, {}},
        {"kskestrix://?flight=BA 123", false, {}, {}, {}},
        {"kskestrix://?flight=Z\xC3\xBCrich", false, {}, {}, {}},
        {"9kskestrix:?flight=A", false, {}, {}, {}},
    };
    // Both entry points must treat the whole table alike.
    for (const bool older : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(older ? "handleOpenURL " : "openURL ") + c.url);
            forgetHandedValues();
            EXPECT_EQ(older ? delegate->handleOpenURL(c.url) : delegate->openURL(c.url), c.answer);

            // Runs for the URLs without a flight too: silence after a reply is what shows that
            // none was handed over. It also uses up a flight that was, so the next case starts
            // without one.
            const auto notifications = notificationsAfterTheNextReply();
            if (!c.flight) {
                EXPECT_TRUE(notifications.empty());
            } else if (c.flight->empty()) {
                // "flight=" hands over an empty flight, unlike "flight" alone, which hands over
                // none. No row has an empty number, so the reply reports the flight as not
                // present.
                EXPECT_EQ(notifications, std::vector<std::string>{kLaunchNotPresentNotification});
            } else {
                EXPECT_EQ(notifications, std::vector<std::string>{kLaunchProcessedNotification});
                // The notification does not say which aircraft was found; the selected object
                // does.
                const auto selected = liveData().getFlightnoObject();
                ASSERT_TRUE(selected);
                EXPECT_EQ(selected->planeFlightNo().stringValue(), *c.flight);
            }

            // Both values are written out at once.
            UserDefaults onDisk(UserDefaults::standard().file());
            // integerForKey() is expected to be 0 for a missing key as well, so hasKey() is what
            // tells a stored 0 from nothing stored.
            EXPECT_EQ(onDisk.hasKey(kScreenKey), c.screen.has_value());
            EXPECT_EQ(onDisk.integerForKey(kScreenKey), c.screen.value_or(0));
            EXPECT_EQ(onDisk.hasKey(kTestFlagKey), c.testFlag.has_value());
            EXPECT_EQ(onDisk.integerForKey(kTestFlagKey), c.testFlag.value_or(0));
            // The running value changes along with the stored one, and takes the same saturated
            // number.
            EXPECT_EQ(ksSettingsManager::sharedInstance().MERLTest(), c.testFlag.value_or(0));
        }
    }
}

// Any number is taken over for the current run, but a new launch keeps the flag only if the stored
// number is exactly 1: 5 counts as 5 now and as 0 next time.
TEST_F(LaunchURLTest, TheTestFlagIsOnAtTheNextLaunchOnlyWhenTheURLGaveOne) {
    const struct {
        const char* url;
        // MERLTest right after the URL, and as a settings manager made afterwards from the stored
        // defaults reads it.
        int thisRun, nextRun;
    } cases[] = {
        {"kskestrix://?merltest=5", 5, 0},
        {"kskestrix://?merltest=1", 1, 1},
        // Saturated, not wrapped around to 1.
        {"kskestrix://?merltest=4294967297", INT_MAX, 0},
    };
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1 and would switch the flag on at the
    // next launch; saturated it is INT_MAX, which the next launch reads as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        forgetHandedValues();
        ASSERT_TRUE(delegate->openURL(c.url));
        EXPECT_EQ(ksSettingsManager::sharedInstance().MERLTest(), c.thisRun);
        // Stands in for a restart: new defaults read from the file and a new manager built on
        // them, with nothing carried over from the shared instances.
        UserDefaults nextLaunch(UserDefaults::standard().file());
        EXPECT_EQ(ksSettingsManager(nextLaunch).MERLTest(), c.nextRun);
    }
    // Keeps the last case's flag from reaching later tests through the shared defaults and
    // manager.
    forgetHandedValues();
}

// Only one launch flight waits at a time. Both "A" and "BAW123" are in the reply, so a kept "A"
// would have been found and would show up as a second notification or as the wrong selection.
TEST_F(LaunchURLTest, ALaterLaunchFlightBeforeTheReplyReplacesTheEarlierOne) {
    ASSERT_TRUE(delegate->openURL("kskestrix://?flight=A"));
    ASSERT_TRUE(delegate->openURL("kskestrix://?flight=BAW123"));
    EXPECT_EQ(notificationsAfterTheNextReply(),
              std::vector<std::string>{kLaunchProcessedNotification});
    EXPECT_EQ(liveData().getFlightnoObject()->planeFlightNo().stringValue(), "BAW123");
    // Answered once: the reply after it says nothing more of it.
    EXPECT_TRUE(notificationsAfterTheNextReply().empty());
}

// --- The return of a login ----------------------------------------------------------------

// A social client that may be waiting for its login's return.
class WaitingClient final : public platform::LoginReturnReceiver {
public:
    // Empty while no login waits.
    std::optional<AwaitedReturn> awaited;
    // What handleOpenURL() returns, so a test can tell the client's refusal from a URL that never
    // reached it.
    bool answer = true;
    // The URLs that reached the client, in order.
    std::vector<std::string> handed;

    std::optional<AwaitedReturn> awaitedReturn() const override { return awaited; }
    bool handleOpenURL(const std::string& url) override {
        handed.push_back(url);
        return answer;
    }
};

// A return is handed over when its scheme and its decoded state both equal those of the waiting
// login. "s3cr%33t" decodes to "s3cr3t" and passes, while a prefix or a longer text does not. A
// state in the query hides one in the fragment, so "?state=x#state=s3cr3t" fails. A login whose
// own state is empty matches nothing, not even an empty state in the URL.
TEST(LoginReturn, OnlyTheAwaitedLoginsOwnReturnReachesTheClient) {
    // The scheme and the state that the rows are measured against.
    const platform::LoginReturnReceiver::AwaitedReturn login{"fb42hd", "s3cr3t"};
    const struct {
        const char* name;
        std::optional<platform::LoginReturnReceiver::AwaitedReturn> awaited;
        const char* url;
        bool handed;
    } cases[] = {
        {"state in the fragment", login, "fb42hd://authorize#access_token=T&state=s3cr3t", true},
        {"state in the query", login, "fb42hd://authorize?code=C&state=s3cr3t", true},
        {"state percent-encoded", login, "fb42hd://authorize?state=s3cr%33t", true},
        {"no login waits", std::nullopt, "fb42hd://authorize?state=s3cr3t", false},
        {"wrong state", login, "fb42hd://authorize#access_token=T&state=s3cr3u", false},
        {"a prefix of the state", login, "fb42hd://authorize?state=s3cr3", false},
        {"the state and more", login, "fb42hd://authorize?state=s3cr3tt", false},
        {"no state", login, "fb42hd://authorize#access_token=T", false},
        {"empty state", login, "fb42hd://authorize?state=", false},
        {"the query's state decides", login, "fb42hd://authorize?state=x#state=s3cr3t", false},
        {"scheme in capitals", login, "FB42HD://authorize?state=s3cr3t", false},
        {"another scheme", login, "fb43hd://authorize?state=s3cr3t", false},
        {"not a URL", login, "fb42hd://authorize?state=s3cr3t&x=a b", false},
        {"a login without a state", platform::LoginReturnReceiver::AwaitedReturn{"fb42hd", ""},
         "fb42hd://authorize?state=", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each row, so `handed` counts that row's URL alone.
        WaitingClient client;
        client.awaited = c.awaited;
        // The client answers true by default, so here the result says whether the URL was handed
        // over.
        EXPECT_EQ(handOverLoginReturn(&client, c.url), c.handed);
        // A refused URL must not reach the client at all, whatever the function returns.
        EXPECT_EQ(client.handed.size(), c.handed ? 1u : 0u);
    }
}

// The result is the client's own answer, so false does not mean that the URL was held back: here
// it was handed over once and the client declined it.
TEST(LoginReturn, TheClientsAnswerIsTheAnswerAndNoClientTakesNothing) {
    WaitingClient client;
    client.awaited = {{"fb42hd", "s3cr3t"}};
    client.answer = false;
    EXPECT_FALSE(handOverLoginReturn(&client, "fb42hd://authorize?state=s3cr3t"));
    EXPECT_EQ(client.handed.size(), 1u);
    // A null client is allowed and counts as one that takes nothing.
    EXPECT_FALSE(handOverLoginReturn(nullptr, "fb42hd://authorize?state=s3cr3t"));
}

}  // namespace

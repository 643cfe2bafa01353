// The photo upload manager: the stored login restored or started, the upload's parameters, and
// each answer's log line and notification, with the network and the browser recorded and the
// credential store in a file of the test's own.

#include "screens/ksFacebookManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/image_canvas.h"
#include "platform/net/recording_transport.h"
#include "platform/net/url_query.h"
#include "platform/services/credential_file.h"
#include "tests/support/loop_driver.h"
#include "tests/support/multipart_reader.h"
#include "tests/support/temp_folder.h"
#include "traffic/data_server.h"

namespace {

using platform::NotificationCenter;

// Distinctive enough that finding it in a log line or an address can only mean that the token got
// there.
constexpr const char* kToken = "EAAB-token-of-the-test";

// A small red square, enough to be encoded as a JPEG for an upload.
platform::Image picture() {
    platform::ImageCanvas canvas({8, 8}, 1.0);
    canvas.context().setFillColor(platform::Color::redColor());
    canvas.context().fillRect({0, 0, 8, 8});
    return canvas.image();
}

// Each test gets its own transport, credential file and manager. Requests wait in the transport
// until the test answers them by index, and notifications and opened addresses are collected in
// the order they come.
class FacebookManagerTest : public testing::Test {
protected:
    FacebookManagerTest() {
        platform::setHttpTransport(transport);
        platform::setCredentialStore(store);
        for (const char* name :
             {ksFacebookManager::kLogoutNotification, ksFacebookManager::kSuccessNotification}) {
            // Delivery on the posting thread fills `posts` during the post itself, so a test can
            // check it without running the loop. The last argument names the fixture as the
            // observer's owner, by which the destructor removes both observers.
            NotificationCenter::defaultCenter().addObserver(
                name, nullptr, NotificationCenter::Delivery::postingThread,
                [this](const platform::Notification& posted) { posts.push_back(posted.name); },
                this);
        }
    }
    ~FacebookManagerTest() override {
        // The observers capture this fixture, so they have to go before its members do. The store
        // and the transport are process-wide settings and are reset so that the next test does not
        // inherit them.
        NotificationCenter::defaultCenter().removeObservers(this);
        platform::setCredentialStore(nullptr);
        platform::setHttpTransport(nullptr);
    }

    // Takes the expiry as text, the form in which the store keeps it, so that a test can later
    // compare it character by character.
    void storeLogin(const std::string& token, const std::string& expiry) {
        store->save(ksFacebookManager::kAccessTokenKey, token);
        store->save(ksFacebookManager::kExpirationDateKey, expiry);
    }

    // Starts the login that a share starts, and completes it with `reply` from the token
    // exchange. Gives the index of the exchange among the requests.
    std::size_t logInThroughTheBrowser(const std::string& reply) {
        manager->authWithFacebook();
        EXPECT_FALSE(opened.empty());
        // The return address must carry the state that the login address was opened with, so it is
        // read back from there instead of being made up.
        const auto state = platform::queryValue(opened.back(), "state").value_or("");
        EXPECT_TRUE(manager->facebook()->handleOpenURL(manager->facebook()->returnScheme() +
                                                       "://authorize?code=C0DE&state=" + state));
        driver.runUntilIdle();
        // The exchange is the newest request: when it is the first one recorded, the count is 1
        // and its index 0.
        const std::size_t exchange = transport->requestCount() - 1;
        transport->respondWithJson(exchange, reply);
        driver.runUntilIdle();
        return exchange;
    }

    // Gives the index of the photo's request, with which the test reads and answers it. This holds
    // only when a client exists, since without one no request is made.
    std::size_t upload() {
        manager->postImageToFB(picture(), "Spotted! G-ABCD (BAW123) using Kestrix");
        driver.runUntilIdle();
        return transport->requestCount() - 1;
    }

    // Searches log lines, browser addresses and request addresses. Request bodies are left out on
    // purpose, because the upload has to carry the token there.
    bool tokenShownAnywhere() const {
        for (const auto& line : log.lines())
            if (line.find(kToken) != std::string::npos) return true;
        for (const auto& url : opened)
            if (url.find(kToken) != std::string::npos) return true;
        for (std::size_t i = 0; i < transport->requestCount(); ++i)
            if (transport->request(i).url().find(kToken) != std::string::npos) return true;
        return false;
    }

    kxtest::LoopDriver driver;
    platform::LogCapture log;
    // Declared before the store, whose file lies in it, so that the folder is made first and
    // removed after the store is gone.
    kxtest::TempFolder folder;
    std::shared_ptr<platform::CredentialFile> store =
        std::make_shared<platform::CredentialFile>(folder / "credentials.json");
    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::vector<std::string> opened;
    std::vector<std::string> posts;
    // Declared last and so destroyed first, while `opened`, to which its callback writes, still
    // exists. Returning true tells the manager that the browser took the address.
    std::shared_ptr<ksFacebookManager> manager =
        ksFacebookManager::make([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
};

TEST_F(FacebookManagerTest, TheFirstShareLogsInAndTheNextOneUploads) {
    EXPECT_FALSE(manager->isAuthenticated());
    // There is no client until the first share asks for one.
    EXPECT_EQ(manager->facebook(), nullptr);
    manager->authWithFacebook();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with(dataServerBaseAddress() + "/dialog/oauth?")) << opened[0];
    EXPECT_EQ(platform::queryValue(opened[0], "scope"), "publish_stream,user_photos");
    EXPECT_EQ(platform::queryValue(opened[0], "redirect_uri"),
              manager->facebook()->returnScheme() + "://authorize");
    EXPECT_TRUE(manager->facebook()->returnScheme().ends_with("hd"));
    // Opening the browser is not yet a login; the token comes only with the exchange below.
    EXPECT_FALSE(manager->isAuthenticated());

    // The return completes the login, which is stored.
    const std::string state = platform::queryValue(opened[0], "state").value_or("");
    ASSERT_TRUE(manager->facebook()->handleOpenURL(manager->facebook()->returnScheme() +
                                                   "://authorize?code=C0DE&state=" + state));
    driver.runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(transport->request(0).url(), dataServerBaseAddress() + "/oauth/access_token");
    transport->respondWithJson(
        0, std::string(R"({"access_token":")") + kToken + R"(","expires_in":5184000})");
    driver.runUntilIdle();
    EXPECT_TRUE(manager->isAuthenticated());
    EXPECT_EQ(store->find(ksFacebookManager::kAccessTokenKey), kToken);
    // The reply gives a duration, but a moment is stored: the driver's present time plus 5184000
    // s, which is 60 days. It is kept as text, hence the conversion.
    EXPECT_EQ(std::stod(store->find(ksFacebookManager::kExpirationDateKey).value_or("0")),
              driver.now() + 5184000);
    // A completed login announces nothing; the success notification belongs to an upload.
    EXPECT_TRUE(posts.empty());

    // The next share uploads at once, with the token in the body.
    const std::size_t photo = upload();
    const platform::HttpRequest request = transport->request(photo);
    EXPECT_EQ(request.method(), "POST");
    EXPECT_EQ(request.url(), dataServerBaseAddress() + "/graph/me/photos");
    // The boundary between the parts is named in the Content-Type header, so the body can be split
    // only with its help.
    const auto parts =
        kxtest::readMultipart(request.headers().value("Content-Type").value_or(""), request.body());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name(), "access_token");
    EXPECT_EQ(parts[0].data, kToken);
    EXPECT_EQ(parts[1].name(), "message");
    EXPECT_EQ(parts[1].data, "Spotted! G-ABCD (BAW123) using Kestrix");
    EXPECT_EQ(parts[2].name(), "source");
    EXPECT_EQ(parts[2].disposition("filename"), ksFacebookManager::kUploadFileName);
    EXPECT_NE(
        std::find(parts[2].headers.begin(), parts[2].headers.end(), "Content-Type: image/jpeg"),
        parts[2].headers.end());
    // A JPEG file starts with these three bytes, so the picture was really encoded and not merely
    // labelled as one.
    EXPECT_TRUE(parts[2].data.starts_with("\xFF\xD8\xFF"));

    transport->respondWithJson(photo, R"({"id":"1","post_id":"1_1"})");
    driver.runUntilIdle();
    EXPECT_EQ(log.count("success FB upload"), 1u);
    EXPECT_EQ(posts, std::vector<std::string>{ksFacebookManager::kSuccessNotification});
    EXPECT_FALSE(tokenShownAnywhere());
}

// A stored login counts only when both its token and a readable expiry are there and the expiry
// lies after the present moment. An expiry equal to now is already too late, as the third case
// shows.
TEST_F(FacebookManagerTest, AStoredLoginIsRestoredAndAnExpiredOneStartsALogin) {
    const struct {
        const char* name;
        std::optional<std::string> token;
        std::optional<std::string> expiry;  // seconds from now, or a text that is no date
        bool authenticated;
    } cases[] = {
        {"a login still valid", kToken, "60", true},
        {"a login expired a second ago", kToken, "-1", false},
        {"a login expiring this moment", kToken, "0", false},
        {"a token without its expiry", kToken, std::nullopt, false},
        {"an expiry without its token", std::nullopt, "60", false},
        {"an expiry that is no date", kToken, "soon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so both keys are cleared before the case puts in what it has.
        store->remove(ksFacebookManager::kAccessTokenKey);
        store->remove(ksFacebookManager::kExpirationDateKey);
        if (c.token) store->save(ksFacebookManager::kAccessTokenKey, *c.token);
        if (c.expiry) {
            const bool isNumber = *c.expiry != "soon";
            // Numbers are offsets from the driver's clock: "-1" is stored as now minus one second.
            // The text that is no date goes in unchanged.
            store->save(ksFacebookManager::kExpirationDateKey,
                        isNumber ? std::to_string(driver.now() + std::stod(*c.expiry)) : *c.expiry);
        }
        opened.clear();
        // A new manager for each case, as at a new launch. The previous one may still have a login
        // waiting, which would keep it from starting another.
        manager = ksFacebookManager::make([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        manager->authWithFacebook();
        EXPECT_EQ(manager->isAuthenticated(), c.authenticated);
        EXPECT_EQ(opened.size(), c.authenticated ? 0u : 1u);
        // An expired token is given to the client all the same.
        if (c.token && c.expiry) {
            // This includes the case with the unreadable date: the token reaches the client
            // although the login does not count as valid.
            EXPECT_EQ(manager->facebook()->accessToken(), kToken);
        }
    }
    // Counted over all six cases. A missing expiry is not reported as unreadable, so only "soon"
    // gives this line.
    EXPECT_EQ(log.count("The stored login's expiry date is unreadable"), 1u);
}

TEST_F(FacebookManagerTest, EachShareMakesANewClientButNoneWhileALoginWaits) {
    // An hour ahead, so both shares below find a valid login and neither needs the browser.
    storeLogin(kToken, std::to_string(driver.now() + 3600));
    manager->authWithFacebook();
    const auto first = manager->facebook();
    manager->authWithFacebook();
    EXPECT_NE(manager->facebook(), first);
    EXPECT_TRUE(opened.empty());

    // A login that waits keeps its client, so that its return finds it.
    store->remove(ksFacebookManager::kAccessTokenKey);
    // Without its token the remaining expiry is no login, so this share has to go to the browser.
    manager->authWithFacebook();
    const auto waiting = manager->facebook();
    manager->authWithFacebook();
    EXPECT_EQ(manager->facebook(), waiting);
    // Two shares, but one opened address: the second found the login waiting and left it alone.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(log.count("A login is under way; not starting another"), 1u);

    // A login abandoned in the browser waits no longer than its time.
    driver.advance(platform::SocialClient::kLoginWaitSeconds);
    manager->authWithFacebook();
    EXPECT_NE(manager->facebook(), waiting);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(FacebookManagerTest, ALoginNotCompletedStoresAndPostsNothing) {
    manager->authWithFacebook();
    const auto state = platform::queryValue(opened.back(), "state").value_or("");
    // A refusal is still an answer to this login, so the address is accepted as handled. It
    // carries the state as well, just as a successful return does.
    EXPECT_TRUE(manager->facebook()->handleOpenURL(
        manager->facebook()->returnScheme() + "://authorize?error=access_denied&state=" + state));
    driver.runUntilIdle();
    EXPECT_EQ(log.count("did not login"), 1u);
    EXPECT_EQ(store->find(ksFacebookManager::kAccessTokenKey), std::nullopt);
    EXPECT_TRUE(posts.empty());
    EXPECT_FALSE(manager->isAuthenticated());
    // Sharing again starts a new login.
    manager->authWithFacebook();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(FacebookManagerTest, AFailedUploadIsOnlyLogged) {
    // The reply has no expires_in, and the login completes all the same.
    logInThroughTheBrowser(std::string(R"({"access_token":")") + kToken + R"("})");
    const std::size_t photo = upload();
    transport->respond(photo, 500, "text/html", "<p>down</p>");
    driver.runUntilIdle();
    // The log names the status code only; the HTML body of the answer is not part of the line.
    EXPECT_EQ(log.count("Failed with error: Expected status code in (200-299), got 500"), 1u);
    EXPECT_EQ(log.count("success FB upload"), 0u);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(transport->requestCount(), photo + 1);  // nothing is retried
    EXPECT_FALSE(tokenShownAnywhere());
}

TEST_F(FacebookManagerTest, NothingIsUploadedWithoutAClient) {
    // No share came before this, so there is no client. The picture is dropped with a log line and
    // is not kept for a later login.
    manager->postImageToFB(picture(), "Spotted!");
    driver.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_EQ(log.count("No login to upload with"), 1u);
}

TEST_F(FacebookManagerTest, AnExtendedTokenLeavesTheStoredLoginAsItWas) {
    storeLogin(kToken, "1800000000");
    // Calls the client's callback directly. Token and date both differ from the stored ones, so a
    // write to either key would show.
    manager->socialDidExtendAccessToken("another-token", 1900000000);
    EXPECT_EQ(log.count("extended access token"), 1u);
    EXPECT_EQ(store->find(ksFacebookManager::kAccessTokenKey), kToken);
    EXPECT_EQ(store->find(ksFacebookManager::kExpirationDateKey), "1800000000");
}

TEST_F(FacebookManagerTest, LogoutRemovesTheStoredLoginAndAnnouncesIt) {
    logInThroughTheBrowser(std::string(R"({"access_token":")") + kToken + R"("})");
    // Makes sure that there is something to remove, as the checks after the logout would otherwise
    // pass on an empty store.
    ASSERT_TRUE(store->find(ksFacebookManager::kAccessTokenKey));
    manager->logout();
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_EQ(store->find(ksFacebookManager::kAccessTokenKey), std::nullopt);
    EXPECT_EQ(store->find(ksFacebookManager::kExpirationDateKey), std::nullopt);
    EXPECT_EQ(log.count("facebook logged out"), 1u);
    EXPECT_EQ(posts, std::vector<std::string>{ksFacebookManager::kLogoutNotification});
}

TEST_F(FacebookManagerTest, LogoutInARunWithoutAShareStillRemovesTheStoredLogin) {
    storeLogin(kToken, "1800000000");
    manager->logout();
    // Logging out does not make a client for the purpose. The stored keys are removed, and the
    // line and the notification are the same as with a client.
    EXPECT_EQ(manager->facebook(), nullptr);
    EXPECT_EQ(store->find(ksFacebookManager::kAccessTokenKey), std::nullopt);
    EXPECT_EQ(store->find(ksFacebookManager::kExpirationDateKey), std::nullopt);
    EXPECT_EQ(log.count("facebook logged out"), 1u);
    EXPECT_EQ(posts, std::vector<std::string>{ksFacebookManager::kLogoutNotification});
}

// Compares addresses, so two equal but separate managers would not pass. It needs no fixture,
// since it neither logs in nor sends anything.
TEST(FacebookManagerSingleInstanceTest, IsOneManagerForTheWholeRun) {
    EXPECT_EQ(&ksFacebookManager::sharedInstance(), &ksFacebookManager::sharedInstance());
}

}  // namespace

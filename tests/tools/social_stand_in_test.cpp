// The sample server's stand-in for the social network: its checks of each login, token and
// upload request, and the whole share path of the program against it over loopback.

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/log.h"
#include "platform/graphics/image_canvas.h"
#include "platform/net/curl_transport.h"
#include "platform/net/multipart_form.h"
#include "platform/net/url_query.h"
#include "platform/services/credential_file.h"
#include "screens/ksFacebookManager.h"
#include "tests/support/loop_driver.h"
#include "tests/support/recording_program.h"
#include "tests/support/temp_folder.h"
#include "tools/sample-server/sample_server.h"
#include "traffic/data_server.h"

namespace {

using sample::SocialStandIn;

// The S256 challenge of RFC 7636's example verifier.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// Challenge and verifier must stay a pair: login() sends this one and tokenRequest() the other, so
// changing one alone would make the normal exchange fail.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// The scheme contains the client number 42 that login() sends; the same address with 43 is refused
// as belonging to another client.
constexpr const char* kRedirect = "fb42hd://authorize";

// A request that got no reply yields a text that equals none of the expected error codes, so the
// comparison fails readably and the empty result is not dereferenced.
std::string errorOf(const httplib::Result& reply) {
    if (!reply) return "no reply";
    return platform::parseJson(reply->body).value["error"].stringValue();
}

// The target of the login page's link with this id, as a browser reads it.
std::string linkOf(const std::string& page, const std::string& id) {
    // The page must write the id directly before the href, in this order and with double quotes.
    // Otherwise nothing is found and the result is empty.
    const std::string marker = "id=\"" + id + "\" href=\"";
    const auto start = page.find(marker);
    if (start == std::string::npos) return "";
    const auto from = start + marker.size();
    std::string href = page.substr(from, page.find('"', from) - from);
    // Turns "code=x&amp;state=y" into "code=x&state=y". Without this the second key would be read
    // as "amp;state". Each replacement shortens the text by four characters, so the loop ends.
    for (std::size_t at = href.find("&amp;"); at != std::string::npos; at = href.find("&amp;"))
        href.replace(at, 5, "&");
    return href;
}

// Holds a running server with one client for it and takes the login apart into steps. login() and
// tokenRequest() give the items of a correct request, which a test may alter before authorize() or
// exchange() sends them; code() and grantedToken() run the steps that lead up to a code or a
// token.
class SocialStandInTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.start(), std::nullopt);
        client = std::make_unique<httplib::Client>(server.baseAddress());
    }

    httplib::Result authorize(const platform::QueryItems& items) {
        return client->Get(std::string(SocialStandIn::kAuthorizePath) + "?" +
                           platform::queryText(items));
    }
    // Asks for both permissions; APhotoNeedsThePermissionToPublish narrows the scope to show what
    // is lost without publish_stream.
    platform::QueryItems login() const {
        return {{"client_id", "42"},
                {"redirect_uri", kRedirect},
                {"response_type", "code"},
                {"scope", "publish_stream,user_photos"},
                {"state", "s7a7e"},
                {"code_challenge", kChallenge},
                {"code_challenge_method", "S256"}};
    }
    // The code that the login page's "Allow" returns.
    std::string code() {
        // Goes through a new login at each call. A missing page or link ends in an empty code, so
        // the failure shows in the exchange that follows and not as a crash here.
        const auto page = authorize(login());
        return platform::queryValue(linkOf(page ? page->body : "", "allow"), "code").value_or("");
    }
    httplib::Result exchange(const platform::QueryItems& items) {
        return client->Post(SocialStandIn::kTokenPath, platform::queryText(items),
                            "application/x-www-form-urlencoded");
    }
    // The return address and client number must repeat those of the login, and the verifier must
    // fit the challenge sent there.
    platform::QueryItems tokenRequest(const std::string& code) const {
        return {{"grant_type", "authorization_code"},
                {"code", code},
                {"redirect_uri", kRedirect},
                {"client_id", "42"},
                {"code_verifier", kVerifier}};
    }
    std::string grantedToken() {
        const auto reply = exchange(tokenRequest(code()));
        return reply ? platform::parseJson(reply->body).value["access_token"].stringValue() : "";
    }
    // The path can be replaced so that a test can also put the token into the address.
    httplib::Result postPhoto(const std::string& token, const std::string& picture,
                              const std::string& path = SocialStandIn::kPhotosPath) {
        platform::MultipartForm form;
        form.addField("access_token", token);
        form.addField("message", "Spotted!");
        form.addFile("source", "shot.jpg", "image/jpeg", picture);
        // Body and content type belong together: the type names the boundary that separates the
        // parts of this body.
        const auto encoded = form.encode();
        return client->Post(path, encoded.body, encoded.contentType);
    }

    sample::SampleServer server{{}};
    // Made once the server listens, on the port it got.
    std::unique_ptr<httplib::Client> client;
    // Begins like a JPEG file and goes on as plain text, which is enough for the server's check of
    // the picture.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "rest of the picture";
};

TEST_F(SocialStandInTest, TheLoginPageReturnsACodeOrTheRefusalWithTheState) {
    const auto page = authorize(login());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string allow = linkOf(page->body, "allow");
    EXPECT_TRUE(allow.starts_with(std::string(kRedirect) + "?code=")) << allow;
    // The state comes back unchanged on both links, so the program can match a return, granted or
    // refused, to the login it began.
    EXPECT_EQ(platform::queryValue(allow, "state"), "s7a7e");
    const std::string cancel = linkOf(page->body, "cancel");
    EXPECT_EQ(platform::queryValue(cancel, "error"), "access_denied");
    EXPECT_EQ(platform::queryValue(cancel, "state"), "s7a7e");
}

TEST_F(SocialStandInTest, ALoginWithoutWhatOAuthAsksIsRefused) {
    // Each case alters or removes one item of an otherwise correct login, so a refusal can be put
    // down to that item.
    const struct {
        const char* name;
        const char* key;
        const char* value;  // null removes the key
    } cases[] = {
        {"no client", "client_id", nullptr},
        {"another client's return", "redirect_uri", "fb43hd://authorize"},
        {"a return that is no URL", "redirect_uri", "fb42hd"},
        {"a token in place of a code", "response_type", "token"},
        {"no state", "state", nullptr},
        {"no challenge", "code_challenge", nullptr},
        {"a plain challenge", "code_challenge_method", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::QueryItems items;
        for (const auto& [key, value] : login()) {
            // The key is a std::string, so this compares the text and not the pointers.
            if (key != c.key) {
                items.emplace_back(key, value);
            } else if (c.value) {
                items.emplace_back(key, c.value);
            }
        }
        const auto reply = authorize(items);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400);
        EXPECT_EQ(errorOf(reply), "invalid_request");
    }
}

TEST_F(SocialStandInTest, ACodeGivesOneTokenToItsClientWithTheRightVerifier) {
    // The wrong verifier differs from the right one in its last letter alone, j in place of k, so
    // a check of just the beginning would not pass.
    const struct {
        const char* name;
        const char* key;
        const char* value;
    } refused[] = {
        {"another grant", "grant_type", "password"},
        {"an unknown code", "code", "made-up"},
        {"another client", "client_id", "43"},
        {"another return", "redirect_uri", "fb42hd://elsewhere"},
        {"another verifier", "code_verifier", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXj"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Takes a fresh code for each case, so that the refusal comes from the altered item and
        // not from a code already used.
        auto items = tokenRequest(code());
        for (auto& [key, value] : items)
            if (key == c.key) value = c.value;
        const auto reply = exchange(items);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400);
    }

    const std::string once = code();
    const auto granted = exchange(tokenRequest(once));
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->status, 200) << granted->body;
    const auto reply = platform::parseJson(granted->body).value;
    EXPECT_FALSE(reply["access_token"].stringValue().empty());
    EXPECT_EQ(reply["expires_in"].doubleValue(), SocialStandIn::kTokenLifetime);
    // A code serves once.
    EXPECT_EQ(errorOf(exchange(tokenRequest(once))), "invalid_grant");
}

TEST_F(SocialStandInTest, APhotoNeedsAGrantedTokenInTheBodyAndAJpeg) {
    const std::string granted = grantedToken();
    ASSERT_FALSE(granted.empty());

    EXPECT_EQ(errorOf(postPhoto("made-up", jpeg)), "invalid_token");
    EXPECT_EQ(errorOf(postPhoto(granted, "GIF89a")), "invalid_request");
    // The body holds the right token here as well; its presence in the address is enough for a
    // refusal.
    EXPECT_EQ(
        errorOf(postPhoto(granted, jpeg,
                          std::string(SocialStandIn::kPhotosPath) + "?access_token=" + granted)),
        "invalid_request");
    // The token is good, but the body is a plain form with no picture part.
    EXPECT_EQ(errorOf(client->Post(SocialStandIn::kPhotosPath, "access_token=" + granted,
                                   "application/x-www-form-urlencoded")),
              "invalid_request");
    // Checked before the good upload, to show that none of the four refused requests left a photo
    // behind.
    EXPECT_TRUE(server.social().photos().empty());

    const auto posted = postPhoto(granted, jpeg);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200) << posted->body;
    const auto photos = server.social().photos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].message, "Spotted!");
    EXPECT_EQ(photos[0].fileName, "shot.jpg");
    // The whole picture has to arrive: 4 leading bytes and 19 of text make 23.
    EXPECT_EQ(photos[0].jpegBytes, jpeg.size());
}

TEST_F(SocialStandInTest, APhotoNeedsThePermissionToPublish) {
    auto items = login();
    for (auto& [key, value] : items)
        if (key == "scope") value = "user_photos";
    // The login still succeeds with the narrower scope, and a token is still issued; the lack
    // shows at the upload.
    const auto page = authorize(items);
    const auto code =
        platform::queryValue(linkOf(page ? page->body : "", "allow"), "code").value_or("");
    const auto reply = exchange(tokenRequest(code));
    ASSERT_TRUE(reply);
    const auto photosOnly = platform::parseJson(reply->body).value["access_token"].stringValue();
    EXPECT_EQ(errorOf(postPhoto(photosOnly, jpeg)), "insufficient_scope");
}

// --- The program's share path against the stand-in ---------------------------------------

TEST_F(SocialStandInTest, ASharedPictureReachesTheNetworkAndTheTokenNoLogNorCommandLine) {
    kxtest::LoopDriver driver;
    platform::LogCapture log;
    kxtest::TempFolder home;
    // The credential store, the transport and the data server address are settings shared by the
    // whole process, so they are replaced here and put back at the end of the test.
    platform::setCredentialStore(
        std::make_shared<platform::CredentialFile>(home / "credentials.json"));
    platform::setHttpTransport(std::make_shared<platform::CurlTransport>());
    const std::string dataServer = dataServerBaseAddress();
    setDataServerBaseAddress(server.baseAddress());
    // The browser: a program that records what it was started with.
    kxtest::RecordingProgram browser;
    // Opening a URL starts the recording program with that URL as its argument, which is how the
    // test gets hold of the login page.
    const auto manager = ksFacebookManager::make(platform::desktopUrlOpener(browser.path()));

    // The share starts the login: the browser gets the login page, and the user allows it.
    manager->authWithFacebook();
    // The browser is a separate program, so its arguments turn up some time after the call; the
    // loop has to run meanwhile.
    ASSERT_TRUE(driver.runUntil([&] { return !browser.arguments().empty(); }));
    const std::string loginPage = browser.arguments()[0];
    ASSERT_TRUE(loginPage.starts_with(server.baseAddress() + SocialStandIn::kAuthorizePath))
        << loginPage;
    // The client already knows the server's address, so it is cut off to leave the path and query.
    // The check above makes sure that it really is the beginning of the URL.
    const auto page = client->Get(loginPage.substr(server.baseAddress().size()));
    ASSERT_TRUE(page);
    // Hands over the link behind "Allow" as if the browser had followed it. The code is then
    // exchanged for a token while the loop runs, hence the wait below.
    ASSERT_TRUE(manager->facebook()->handleOpenURL(linkOf(page->body, "allow")));
    ASSERT_TRUE(driver.runUntil([&] { return manager->isAuthenticated(); }));

    // The next share uploads the picture.
    platform::ImageCanvas canvas({320, 500}, 1.0);
    canvas.context().setFillColor(platform::Color::blueColor());
    canvas.context().fillRect({0, 0, 320, 500});
    // Already logged in, so this call must leave the program authenticated at once, with no run of
    // the loop in between.
    manager->authWithFacebook();
    ASSERT_TRUE(manager->isAuthenticated());
    manager->postImageToFB(canvas.image(), "Spotted! G-ABCD (BAW123) using Kestrix");
    // The log line is the signal that the upload is complete; if its wording changes, this wait
    // fails even though the upload works.
    ASSERT_TRUE(driver.runUntil([&] { return log.contains("success FB upload"); }));
    const auto photos = server.social().photos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].message, "Spotted! G-ABCD (BAW123) using Kestrix");
    EXPECT_GT(photos[0].jpegBytes, 1000u);

    const auto tokens = server.social().issuedTokens();
    // A single token shows that the second share reused the first login. It also guards the index
    // 0 used below.
    ASSERT_EQ(tokens.size(), 1u);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find(tokens[0]), std::string::npos) << line;
    for (const auto& argument : browser.arguments())
        EXPECT_EQ(argument.find(tokens[0]), std::string::npos) << argument;
    // Only the request targets are searched: the token has to travel in the body of the upload,
    // but must not appear in an address.
    for (const auto& request : server.requests().all())
        EXPECT_EQ(request.target.find(tokens[0]), std::string::npos) << request.target;

    setDataServerBaseAddress(dataServer);
    platform::setHttpTransport(nullptr);
    platform::setCredentialStore(nullptr);
    // Lets work still queued in the loop finish while the log, the temporary folder and the
    // browser exist; they are destroyed when the test returns.
    driver.runUntilIdle();
}

}  // namespace

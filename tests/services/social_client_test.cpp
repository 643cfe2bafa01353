// The social network's client: the browser login with its state and code exchange, the Graph
// requests as multipart bodies, and logging out, over a recording transport on a manual clock.

#include "platform/services/social_client.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>

#include "platform/foundation/log.h"
#include "platform/foundation/random_bytes.h"
#include "platform/net/recording_transport.h"
#include "platform/net/url_query.h"
#include "tests/support/loop_driver.h"
#include "tests/support/multipart_reader.h"

namespace platform {
namespace {

// Distinctive enough to be searched for in the log, where it must not turn up.
constexpr const char* kToken = "EAAB-the-access-token";

// Writes each callback down as a word, so that a comparison with the whole list checks the kind,
// the order and the number of answers at once.
struct LoginRecorder final : SocialLoginDelegate {
    void socialDidLogin() override { answers.push_back("login"); }
    void socialDidNotLogin(bool cancelled) override {
        answers.push_back(cancelled ? "cancelled" : "not completed");
    }
    void socialDidExtendAccessToken(const std::string&, double) override {
        answers.push_back("extended");
    }
    void socialDidLogout() override { answers.push_back("logout"); }
    std::vector<std::string> answers;
};

struct RequestRecorder final : SocialRequestDelegate {
    void socialRequestDidLoad(const Json& result) override { loaded.push_back(result); }
    void socialRequestDidFail(const Error& error) override { failed.push_back(error); }
    std::vector<Json> loaded;
    std::vector<Error> failed;
};

// The digest PKCE's S256 method names, worked out here on its own.
std::string s256(const std::string& verifier) {
    std::array<std::byte, 32> digest{};
    // GLib reads this as the buffer's size and overwrites it with the number of bytes written.
    gsize length = digest.size();
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()),
                      static_cast<gssize>(verifier.size()));
    g_checksum_get_digest(checksum, reinterpret_cast<guint8*>(digest.data()), &length);
    g_checksum_free(checksum);
    return base64UrlEncoded(digest);
}

class SocialClientTest : public testing::Test {
protected:
    // The id "42" and the suffix "hd" make up the return scheme `fb42hd` seen throughout the
    // tests. The client gets the `transport` held at this moment, so a test that replaces the
    // transport must make a new client afterwards.
    std::shared_ptr<SocialClient> makeClient(
        std::string authorize = "https://social.example/dialog/oauth") {
        return SocialClient::make(
            {"42",
             "hd",
             {std::move(authorize), "https://social.example/oauth/access_token",
              "https://graph.social.example/v1"}},
            login,
            [this](const std::string& url) {
                // The address is recorded even when the browser refuses it. `browserTakes` is read
                // at the time of the call, so a test can change it after the client was made.
                opened.push_back(url);
                return browserTakes;
            },
            transport);
    }

    // Starts a login and gives the state its page carries.
    std::string startLogin() {
        const std::size_t before = opened.size();
        client->authorize({"publish_stream", "user_photos"});
        EXPECT_EQ(opened.size(), before + 1);
        // A failed EXPECT does not stop the function, so the empty list is handled here rather
        // than calling `back()` on it.
        return opened.empty() ? "" : queryValue(opened.back(), "state").value_or("");
    }

    // Logs in with the token reply `reply`.
    void logIn(const std::string& reply) {
        // Needs a transport without earlier requests, because the token request is expected to be
        // the only one and is answered by index 0.
        const std::string state = startLogin();
        ASSERT_TRUE(client->handleOpenURL("fb42hd://authorize?code=C0DE&state=" + state));
        // The token request goes out only once the loop has run, and its reply is likewise handled
        // in a later run.
        driver.runUntilIdle();
        ASSERT_EQ(transport->requestCount(), 1u);
        transport->respondWithJson(0, reply);
        driver.runUntilIdle();
    }

    bool loggedAnywhere(std::string_view secret) const {
        for (const auto& line : log.lines())
            if (line.find(secret) != std::string::npos) return true;
        return false;
    }

    kxtest::LoopDriver driver;
    LogCapture log;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    std::shared_ptr<LoginRecorder> login = std::make_shared<LoginRecorder>();
    std::vector<std::string> opened;
    bool browserTakes = true;
    // Declared last, because `makeClient` uses `login` and `transport`, which must have been
    // initialised by then.
    std::shared_ptr<SocialClient> client = makeClient();
};

TEST_F(SocialClientTest, TheLoginPageAsksForTheCodeWithAStateAndAChallenge) {
    EXPECT_FALSE(client->isLoginWaiting());
    const std::string state = startLogin();
    const std::string& page = opened[0];
    EXPECT_TRUE(page.starts_with("https://social.example/dialog/oauth?client_id=42&")) << page;
    EXPECT_EQ(queryValue(page, "redirect_uri"), "fb42hd://authorize");
    EXPECT_EQ(queryValue(page, "response_type"), "code");
    EXPECT_EQ(queryValue(page, "scope"), "publish_stream,user_photos");
    EXPECT_EQ(queryValue(page, "code_challenge_method"), "S256");
    // 32 bytes in base64url without padding take 43 characters, as 256 bits at six bits each need
    // 42.67.
    EXPECT_GE(state.size(), 43u);
    EXPECT_TRUE(client->isLoginWaiting());
    ASSERT_TRUE(client->awaitedReturn());
    EXPECT_EQ(client->awaitedReturn()->scheme, "fb42hd");
    EXPECT_EQ(client->awaitedReturn()->state, state);
    EXPECT_EQ(client->returnScheme(), "fb42hd");
    // Opening the page sends nothing; the exchange waits for the browser's return.
    EXPECT_EQ(transport->requestCount(), 0u);

    // Each login has a state of its own.
    client->authorize({"publish_stream"});
    // The second login replaces the first while that one is still waiting, and the return below
    // uses the second state.
    EXPECT_NE(queryValue(opened[1], "state"), state);

    // The return exchanges the code, with the verifier whose digest the page carried.
    ASSERT_TRUE(client->handleOpenURL("fb42hd://authorize?code=C0DE&state=" +
                                      *queryValue(opened[1], "state")));
    driver.runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1u);
    const HttpRequest exchange = transport->request(0);
    EXPECT_EQ(exchange.method(), "POST");
    EXPECT_EQ(exchange.url(), "https://social.example/oauth/access_token");
    EXPECT_EQ(exchange.headers().value("Content-Type"), "application/x-www-form-urlencoded");
    // A form body is written like a query, so a leading "?" lets `queryValue` read it.
    const std::string form = "?" + exchange.body();
    EXPECT_EQ(queryValue(form, "grant_type"), "authorization_code");
    EXPECT_EQ(queryValue(form, "code"), "C0DE");
    EXPECT_EQ(queryValue(form, "redirect_uri"), "fb42hd://authorize");
    EXPECT_EQ(queryValue(form, "client_id"), "42");
    // The digest of the verifier must match the challenge on the second page and not the first,
    // which shows that the verifier is renewed with each login.
    EXPECT_EQ(s256(queryValue(form, "code_verifier").value_or("")),
              queryValue(opened[1], "code_challenge"));
    EXPECT_NE(s256(queryValue(form, "code_verifier").value_or("")),
              queryValue(opened[0], "code_challenge"));
}

TEST_F(SocialClientTest, ALoginAddressWithAQueryKeepsIt) {
    // With a query already in the address, the parameters must follow after "&", since a second
    // "?" would become part of the value of `display`.
    client = makeClient("https://social.example/dialog/oauth?display=page");
    startLogin();
    EXPECT_TRUE(
        opened[0].starts_with("https://social.example/dialog/oauth?display=page&client_id=42&"))
        << opened[0];
}

TEST_F(SocialClientTest, OnlyTheWaitingLoginsOwnReturnIsTaken) {
    // Each case changes one thing about a return that would otherwise be taken. The wait is over
    // at exactly `kLoginWaitSeconds`, a state lacking its first character does not match, and one
    // behind "#" is not part of the query. The scheme is compared with its exact letters.
    const struct {
        const char* name;
        bool loginStarted;
        double secondsLater;
        // The state is known only after the login has started, so each case builds its address
        // from it; a lambda without captures converts to this pointer type.
        std::string (*url)(const std::string& state);
    } cases[] = {
        {"no login was started", false, 0,
         [](const std::string& s) { return "fb42hd://authorize?code=C&state=" + s; }},
        {"the login waited too long", true, SocialClient::kLoginWaitSeconds,
         [](const std::string& s) { return "fb42hd://authorize?code=C&state=" + s; }},
        {"another state", true, 0,
         [](const std::string& s) { return "fb42hd://authorize?code=C&state=x" + s; }},
        {"a part of the state", true, 0,
         [](const std::string& s) { return "fb42hd://authorize?code=C&state=" + s.substr(1); }},
        {"no state", true, 0,
         [](const std::string&) { return std::string("fb42hd://authorize?code=C"); }},
        {"an empty state", true, 0,
         [](const std::string&) { return std::string("fb42hd://authorize?code=C&state="); }},
        {"the state in the fragment", true, 0,
         [](const std::string& s) { return "fb42hd://authorize?code=C#state=" + s; }},
        {"another application's scheme", true, 0,
         [](const std::string& s) { return "fb43hd://authorize?code=C&state=" + s; }},
        {"the scheme in capitals", true, 0,
         [](const std::string& s) { return "FB42HD://authorize?code=C&state=" + s; }},
        {"the program's own scheme", true, 0,
         [](const std::string& s) { return "kskestrix://authorize?code=C&state=" + s; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused return leaves the login waiting, so each case gets a client without one.
        client = makeClient();
        login->answers.clear();
        // When no login was started, a made-up state fills the address, so the refusal cannot be
        // due to a missing one.
        const std::string state = c.loginStarted ? startLogin() : "s7a7e";
        driver.advance(c.secondsLater);
        // Starts after the login was set up, so the count covers just the lines written for this
        // return.
        LogCapture caseLog;
        EXPECT_FALSE(client->handleOpenURL(c.url(state)));
        driver.runUntilIdle();
        EXPECT_EQ(caseLog.count("Refused a login return"), 1u);
        // The line shows no code and no state.
        EXPECT_EQ(caseLog.count("code=C"), 0u);
        EXPECT_EQ(caseLog.count(state), 0u);
        // The transport is shared by the cases, so zero here means that none so far has led to a
        // token request.
        EXPECT_EQ(transport->requestCount(), 0u);
        EXPECT_TRUE(login->answers.empty());
        opened.clear();
    }
}

TEST_F(SocialClientTest, ALoginWaitsForItsReturnOnceAndForTenMinutesAtMost) {
    const std::string state = startLogin();
    // One second before the limit the login still waits; the last lines of the test show that it
    // has ended at the limit itself.
    driver.advance(SocialClient::kLoginWaitSeconds - 1);
    EXPECT_TRUE(client->isLoginWaiting());
    const std::string url = "fb42hd://authorize?code=C&state=" + state;
    EXPECT_TRUE(client->handleOpenURL(url));
    driver.runUntilIdle();
    // Taking the return uses the login up at once, even though the token request has not been
    // answered yet.
    EXPECT_FALSE(client->isLoginWaiting());
    EXPECT_FALSE(client->awaitedReturn());
    // The same return again, as another program could replay it, is refused.
    EXPECT_FALSE(client->handleOpenURL(url));
    // Only the first return led to an exchange of the code.
    EXPECT_EQ(transport->requestCount(), 1u);

    startLogin();
    driver.advance(SocialClient::kLoginWaitSeconds);
    EXPECT_FALSE(client->isLoginWaiting());
}

TEST_F(SocialClientTest, ATokenReplyLogsInUntilItsExpiryDate) {
    // The raw literals are split around the token; joined they give one JSON object with the token
    // in quotes.
    logIn(std::string(R"({"access_token":")") + kToken + R"(","expires_in":3600})");
    EXPECT_EQ(login->answers, std::vector<std::string>{"login"});
    EXPECT_EQ(client->accessToken(), kToken);
    // The lifetime counts from the reply, and the clock has not moved since then.
    EXPECT_EQ(client->expirationDate(), driver.now() + 3600);
    EXPECT_TRUE(client->isSessionValid());
    driver.advance(3599);
    EXPECT_TRUE(client->isSessionValid());
    // At 3,600 seconds the session is over: the expiry moment itself no longer counts as valid.
    driver.advance(1);
    EXPECT_FALSE(client->isSessionValid());
    EXPECT_FALSE(loggedAnywhere(kToken));
}

TEST_F(SocialClientTest, ATokenWithoutALifetimeNeverExpires) {
    logIn(R"({"access_token":"T"})");
    // A reply without `expires_in` gets a fixed far date rather than 0, the value a client has
    // after logging out.
    EXPECT_EQ(client->expirationDate(), SocialClient::kDistantFuture);
    EXPECT_TRUE(client->isSessionValid());
}

TEST_F(SocialClientTest, EachWayALoginFailsEndsItNotCompleted) {
    // A null `tokenReply` marks the cases that end at the return itself, before a token request.
    // The last two show that status 200 is not enough: the reply must hold a token, and it must be
    // a string, so the number 7 is not converted.
    const struct {
        const char* name;
        const char* url;         // the return, after which "&state=" follows
        const char* tokenReply;  // the token request's JSON reply, when one is sent
        int tokenStatus;
        const char* answer;
    } cases[] = {
        {"turned down by the user", "fb42hd://authorize?error=access_denied", nullptr, 0,
         "cancelled"},
        {"an error of the network", "fb42hd://authorize?error=server_error", nullptr, 0,
         "not completed"},
        {"no code", "fb42hd://authorize?code=", nullptr, 0, "not completed"},
        {"a refused code", "fb42hd://authorize?code=C", R"({"error":"invalid_grant"})", 400,
         "not completed"},
        {"no token in the reply", "fb42hd://authorize?code=C", R"({"token_type":"bearer"})", 200,
         "not completed"},
        {"a token that is no text", "fb42hd://authorize?code=C", R"({"access_token":7})", 200,
         "not completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced before the client is made, so that this case's request has index 0 and the
        // count starts from zero.
        transport = std::make_shared<RecordingTransport>();
        client = makeClient();
        login->answers.clear();
        opened.clear();
        const std::string state = startLogin();
        // The result says that the return belonged to the waiting login, not that the login
        // worked, so it is true for failures too.
        EXPECT_TRUE(client->handleOpenURL(std::string(c.url) + "&state=" + state));
        // Never answered from within the call.
        EXPECT_TRUE(login->answers.empty());
        driver.runUntilIdle();
        if (c.tokenReply) {
            ASSERT_EQ(transport->requestCount(), 1u);
            transport->respond(0, c.tokenStatus, "application/json", c.tokenReply);
        } else {
            EXPECT_EQ(transport->requestCount(), 0u);
        }
        driver.runUntilIdle();
        // Comparing the whole list also shows that the login was answered just once.
        EXPECT_EQ(login->answers, std::vector<std::string>{c.answer});
        EXPECT_FALSE(client->isSessionValid());
        EXPECT_FALSE(client->isLoginWaiting());
    }
}

TEST_F(SocialClientTest, ALoginPageTheBrowserCannotOpenEndsTheLoginNotCompleted) {
    browserTakes = false;
    startLogin();
    // The waiting ends within the call, but the delegate hears of it only when the loop runs.
    EXPECT_FALSE(client->isLoginWaiting());
    EXPECT_TRUE(login->answers.empty());
    driver.runUntilIdle();
    EXPECT_EQ(login->answers, std::vector<std::string>{"not completed"});
}

TEST_F(SocialClientTest, GraphRequestsGoAsMultipartBodiesAndAnswerTheirDelegate) {
    auto requests = std::make_shared<RequestRecorder>();
    // The parameters are a list and not a map, and the parts come out in the order given here. The
    // file's bytes are built with their length, as binary data may contain a NUL.
    client->requestWithGraphPath(
        "me/photos",
        {{"access_token", std::string(kToken)},
         {"message", std::string("Spotted!")},
         {"source", GraphFile{"shot.jpg", "image/jpeg", std::string("\xFF\xD8\xFF", 3)}}},
        "POST", requests);
    driver.runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1u);
    const HttpRequest upload = transport->request(0);
    EXPECT_EQ(upload.method(), "POST");
    EXPECT_EQ(upload.url(), "https://graph.social.example/v1/me/photos");
    EXPECT_TRUE(upload.headers().value("User-Agent"));
    // The boundary between the parts stands in the Content-Type header, so the body cannot be
    // split without it.
    const auto parts =
        kxtest::readMultipart(upload.headers().value("Content-Type").value_or(""), upload.body());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name(), "access_token");
    EXPECT_EQ(parts[0].data, kToken);
    EXPECT_EQ(parts[1].name(), "message");
    EXPECT_EQ(parts[2].name(), "source");
    EXPECT_EQ(parts[2].disposition("filename"), "shot.jpg");

    // The answer reaches the delegate though the client has gone.
    client.reset();
    transport->respondWithJson(0, R"({"id":"17"})");
    driver.runUntilIdle();
    ASSERT_EQ(requests->loaded.size(), 1u);
    EXPECT_EQ(requests->loaded[0]["id"].stringValue(), "17");

    client = makeClient();
    client->requestWithGraphPath("me/photos", {}, "POST", requests);
    driver.runUntilIdle();
    // The new client uses the same transport, which makes this request number 1. Status 400 must
    // go to the failure callback, although the body is well-formed JSON.
    transport->respond(1, 400, "application/json", R"({"error":{"message":"no"}})");
    driver.runUntilIdle();
    EXPECT_EQ(requests->failed.size(), 1u);
}

TEST_F(SocialClientTest, AGraphRequestOfAnotherMethodIsRefusedUnsent) {
    auto requests = std::make_shared<RequestRecorder>();
    client->requestWithGraphPath("me/photos", {{"access_token", std::string(kToken)}}, "GET",
                                 requests);
    // The refusal is delivered through the loop, like an answer from the network, so a caller is
    // not called back before its own call returns.
    EXPECT_TRUE(requests->failed.empty());
    driver.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0u);
    ASSERT_EQ(requests->failed.size(), 1u);
    EXPECT_EQ(requests->failed[0].localizedDescription, "Graph requests are sent as POST, not GET");
}

TEST_F(SocialClientTest, LogoutForgetsTheLoginAndAnswersAtOnce) {
    logIn(R"({"access_token":"T","expires_in":3600})");
    // With a session and a second login waiting, the one logout has to end both.
    startLogin();
    login->answers.clear();
    client->logout();
    // The loop has not run since the call: unlike the login answers, this one is given from within
    // it.
    EXPECT_EQ(login->answers, std::vector<std::string>{"logout"});
    EXPECT_EQ(client->accessToken(), "");
    EXPECT_EQ(client->expirationDate(), 0.0);
    EXPECT_FALSE(client->isSessionValid());
    EXPECT_FALSE(client->isLoginWaiting());
}

}  // namespace
}  // namespace platform

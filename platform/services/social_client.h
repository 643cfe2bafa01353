#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/json_value.h"
#include "platform/net/http_client.h"
#include "platform/net/http_transport.h"
#include "platform/services/login_return.h"
#include "platform/services/url_opener.h"

namespace platform {

// Where a social network's login and requests go (settings of the program).
struct SocialNetworkAddresses {
    std::string authorize;  // the login page, opened in the user's browser
    std::string token;      // where the code a login returns is exchanged for its access token
    std::string graph;      // the base that Graph paths ("me/photos") are read against
};

// What a client tells of its login, on the main thread.
class SocialLoginDelegate {
public:
    virtual ~SocialLoginDelegate() = default;
    virtual void socialDidLogin() = 0;
    // The login ended without a token; `cancelled` when the user turned it down.
    virtual void socialDidNotLogin(bool cancelled) = 0;
    // The login's token was replaced by a longer-lived one (seconds since 1970).
    virtual void socialDidExtendAccessToken(const std::string& accessToken, double expiresAt) = 0;
    virtual void socialDidLogout() = 0;
};

// What a client tells of one Graph request, on the main thread.
class SocialRequestDelegate {
public:
    virtual ~SocialRequestDelegate() = default;
    virtual void socialRequestDidLoad(const Json& result) = 0;
    virtual void socialRequestDidFail(const Error& error) = 0;
};

// A Graph request's parameters, in order: texts, and files sent with a name and a type.
struct GraphFile {
    std::string fileName;
    std::string contentType;
    std::string data;
};
using GraphParameters = std::vector<std::pair<std::string, std::variant<std::string, GraphFile>>>;

// A social network's client: a login in the user's browser by OAuth 2.0 (an authorization code
// with PKCE, and a state value that the return must carry back), and Graph requests sent as
// multipart/form-data POST bodies.
//
// The login's return comes to the program as a URL of the scheme "fb" + application identifier +
// suffix (returnScheme()), handed to handleOpenURL(); the code it carries is exchanged for the
// access token in a POST body. The token never goes into a URL, a command line or a log line.
// Main thread only; every answer reaches its delegate on the main thread, and never from within
// the call that caused it, except logout's.
class SocialClient final : public LoginReturnReceiver,
                           public std::enable_shared_from_this<SocialClient> {
public:
    // How long a started login waits for its return: as long as its code may live.
    static constexpr double kLoginWaitSeconds = 600.0;
    // The expiry date of a token that the network gives without one.
    static constexpr double kDistantFuture = 64'092'211'200.0;

    struct Configuration {
        std::string applicationId;
        std::string urlSchemeSuffix;
        SocialNetworkAddresses addresses;
    };

    static std::shared_ptr<SocialClient> make(
        Configuration configuration, std::weak_ptr<SocialLoginDelegate> delegate, UrlOpener openUrl,
        std::shared_ptr<HttpTransport> transport = httpTransport());

    SocialClient(Configuration configuration, std::weak_ptr<SocialLoginDelegate> delegate,
                 UrlOpener openUrl, std::shared_ptr<HttpTransport> transport);
    SocialClient(const SocialClient&) = delete;
    SocialClient& operator=(const SocialClient&) = delete;

    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(std::string token) { accessToken_ = std::move(token); }
    // Seconds since 1970; 0 when none is set.
    double expirationDate() const { return expirationDate_; }
    void setExpirationDate(double date) { expirationDate_ = date; }
    // A token is set and its expiry date has not come (on the process clock).
    bool isSessionValid() const;

    // "fb" + application identifier + suffix.
    std::string returnScheme() const;
    // The login that waits for its return: started, not yet returned, and started less than
    // kLoginWaitSeconds ago.
    bool isLoginWaiting() const;
    // The scheme and state value that the awaited return must carry; nullopt while no login
    // waits.
    std::optional<AwaitedReturn> awaitedReturn() const override;

    // Starts a login asking for `permissions`: opens the login page in the browser. A login
    // that cannot be opened ends at once as not completed (answered on the main queue).
    void authorize(const std::vector<std::string>& permissions);

    // Takes the URL through which the login returns: true when it is the awaited login's, with
    // its scheme and state; the login then ends with one of the delegate's login answers. Any
    // other URL (no login waits, another scheme, a missing or wrong state) is refused with a log
    // line that shows neither its query nor its fragment, and changes nothing.
    bool handleOpenURL(const std::string& url) override;

    // Sends `parameters` to the Graph path (read against the Graph address) as a multipart POST
    // body; the answer reaches `delegate`, also after this client has gone. Only "POST" is sent,
    // since any other method would carry the parameters, and with them the token, in the URL:
    // another fails at once (answered on the main queue).
    void requestWithGraphPath(const std::string& path, const GraphParameters& parameters,
                              const std::string& method,
                              std::weak_ptr<SocialRequestDelegate> delegate);

    // Forgets the token, its expiry date and any waiting login; the logged-out answer follows at
    // once.
    void logout();

private:
    struct PendingLogin {
        std::string state;
        std::string codeVerifier;
        std::string redirectUri;
        double startedAt = 0;
    };

    std::string redirectUri() const;
    void exchangeCode(const std::string& code, const PendingLogin& login);
    void tokenArrived(const Json& reply);
    void loginFailed(const std::string& why, bool cancelled);
    std::shared_ptr<SocialLoginDelegate> delegate() const { return delegate_.lock(); }

    const Configuration configuration_;
    const std::weak_ptr<SocialLoginDelegate> delegate_;
    const UrlOpener openUrl_;
    const std::shared_ptr<HttpTransport> transport_;
    const HttpClient http_;  // on the Graph address; adds the default headers
    std::string accessToken_;
    double expirationDate_ = 0;
    std::optional<PendingLogin> pendingLogin_;
};

}  // namespace platform

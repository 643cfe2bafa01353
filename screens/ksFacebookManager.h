#pragma once

#include <memory>
#include <string>

#include "platform/services/social_client.h"
#include "platform/services/url_opener.h"

namespace platform {
class Image;
}

// Posts the map's share picture as a photo to the user's account on the social network. It holds
// the network's client, keeps the login's access token and expiry date in the credential store
// between runs, uploads a photo with a message and logs out. Main thread only.
class ksFacebookManager final : public platform::SocialLoginDelegate,
                                public platform::SocialRequestDelegate,
                                public std::enable_shared_from_this<ksFacebookManager> {
public:
    static constexpr const char* kAccessTokenKey = "FBAccessTokenKey";
    static constexpr const char* kExpirationDateKey = "FBExpirationDateKey";
    static constexpr const char* kUrlSchemeSuffix = "hd";
    static constexpr const char* kUploadGraphPath = "me/photos";
    static constexpr const char* kUploadFileName = "KestrixScreenshot.jpg";
    static constexpr const char* kLogoutNotification = "com.quillane.facebook.logout";
    static constexpr const char* kSuccessNotification = "com.quillane.facebook.success";

    // The one manager, made on first use and never destroyed.
    static ksFacebookManager& sharedInstance();

    // A manager that opens the login page with `opener` (tests make their own).
    static std::shared_ptr<ksFacebookManager> make(
        platform::UrlOpener opener = platform::desktopUrlOpener());
    explicit ksFacebookManager(platform::UrlOpener opener);
    ksFacebookManager(const ksFacebookManager&) = delete;
    ksFacebookManager& operator=(const ksFacebookManager&) = delete;

    // Makes a new client with the stored login, and starts a login when that is not valid. While
    // a login that the current client started still waits for its return, it does nothing, so
    // that the return finds the client that waits for it.
    void authWithFacebook();
    // The client holds a token that has not expired; false while there is no client.
    bool isAuthenticated() const;
    // Uploads `image` as JPEG at the highest quality with `message`, with the client's token; the
    // outcome is only logged and announced. Without a client nothing is sent.
    void postImageToFB(const platform::Image& image, const std::string& message);
    // Asks the client to log out. Without a client (no share in this run) the stored login is
    // removed all the same, since the user asked to log out.
    void logout();

    // The current client, which takes the URL the login returns through; none before the first
    // authWithFacebook of the run.
    const std::shared_ptr<platform::SocialClient>& facebook() const { return facebook_; }

    // What the client answers.
    void socialDidLogin() override;
    void socialDidNotLogin(bool cancelled) override;
    void socialDidExtendAccessToken(const std::string& accessToken, double expiresAt) override;
    void socialDidLogout() override;
    void socialRequestDidLoad(const platform::Json& result) override;
    void socialRequestDidFail(const platform::Error& error) override;

private:
    const platform::UrlOpener opener_;
    std::shared_ptr<platform::SocialClient> facebook_;
};

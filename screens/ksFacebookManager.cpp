/*
 * Keeps one client of the social network and the stored login in step. authWithFacebook makes the
 * client, fills it from the credential store and asks for a login when the session is not valid.
 * The client answers through the socialDid methods, which save or remove the stored login, and
 * uploads answer through the two request methods. Logout and a successful upload are posted to the
 * notification center, while failures are only logged.
 */
#include "screens/ksFacebookManager.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "platform/services/credential_store.h"
#include "screens/social_network.h"

namespace {

const std::vector<std::string>& permissions() {
    static const std::vector<std::string> asked{"publish_stream", "user_photos"};
    return asked;
}

// The expiry date as stored: seconds since 1970, in decimal.
std::string dateText(double secondsSince1970) {
    // The shortest text that reads back as the same double has at most 24 characters, so 32 are
    // enough and the conversion cannot run out of room.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, secondsSince1970);
    return std::string(text, written.ptr);
}

// A stored date that does not read as one counts as long past, so that a new login starts.
double dateFrom(const std::string& text) {
    double date = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), date);
    // The whole text has to be one finite number: "12x" stops before the end, and "inf" can be
    // read but is not finite.
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(date)) {
        platform::log("The stored login's expiry date is unreadable; a new login starts");
        return 0;
    }
    return date;
}

}  // namespace

ksFacebookManager& ksFacebookManager::sharedInstance() {
    static auto* const manager = new std::shared_ptr<ksFacebookManager>(make());
    return **manager;
}

// The manager has to be owned by a shared_ptr, since weak_from_this gives an empty pointer
// otherwise and the client's answers would reach nobody.
std::shared_ptr<ksFacebookManager> ksFacebookManager::make(platform::UrlOpener opener) {
    return std::make_shared<ksFacebookManager>(std::move(opener));
}

ksFacebookManager::ksFacebookManager(platform::UrlOpener opener) : opener_(std::move(opener)) {}

void ksFacebookManager::authWithFacebook() {
    if (facebook_ && facebook_->isLoginWaiting()) {
        platform::log("A login is under way; not starting another");
        return;
    }
    // The client gets only a weak pointer to the manager, so the two do not keep each other alive.
    facebook_ = platform::SocialClient::make(
        {facebookApplicationId(), kUrlSchemeSuffix, facebookAddresses()}, weak_from_this(),
        opener_);
    const auto store = platform::credentialStore();
    const auto token = store->find(kAccessTokenKey);
    const auto expiry = store->find(kExpirationDateKey);
    // Token and date count only as a pair; with one of them absent the new client starts without a
    // login.
    if (token && expiry) {
        facebook_->setAccessToken(*token);
        facebook_->setExpirationDate(dateFrom(*expiry));
    }
    if (!facebook_->isSessionValid()) facebook_->authorize(permissions());
}

bool ksFacebookManager::isAuthenticated() const {
    return facebook_ && facebook_->isSessionValid();
}

void ksFacebookManager::postImageToFB(const platform::Image& image, const std::string& message) {
    if (!facebook_) {
        platform::log("No login to upload with");
        return;
    }
    const std::vector<uint8_t> jpeg = image.jpegData();
    if (jpeg.empty()) {
        // Takes the same path as a failed request, so this failure is logged in the same way.
        socialRequestDidFail({"ksFacebookManager", 1, "The picture cannot be encoded as JPEG"});
        return;
    }
    facebook_->requestWithGraphPath(
        kUploadGraphPath,
        {{"access_token", facebook_->accessToken()},
         {"message", message},
         {"source", platform::GraphFile{kUploadFileName, "image/jpeg",
                                        std::string(jpeg.begin(), jpeg.end())}}},
        "POST", weak_from_this());
}

void ksFacebookManager::logout() {
    // With a client, the stored login is left in place until the client answers through
    // socialDidLogout.
    if (facebook_) {
        facebook_->logout();
    } else {
        socialDidLogout();
    }
}

void ksFacebookManager::socialDidLogin() {
    // Reads from the client, so facebook_ must be set. The next authWithFacebook, in this run or a
    // later one, reads both values back.
    const auto store = platform::credentialStore();
    store->save(kAccessTokenKey, facebook_->accessToken());
    store->save(kExpirationDateKey, dateText(facebook_->expirationDate()));
}

void ksFacebookManager::socialDidNotLogin(bool) {
    platform::log("did not login");
}

void ksFacebookManager::socialDidExtendAccessToken(const std::string&, double) {
    // The stored login keeps its values.
    platform::log("extended access token");
}

void ksFacebookManager::socialDidLogout() {
    const auto store = platform::credentialStore();
    if (store->find(kAccessTokenKey)) {
        store->remove(kAccessTokenKey);
        store->remove(kExpirationDateKey);
    }
    // Logged and posted even when no login was stored, so observers hear of each logout.
    platform::log("facebook logged out");
    platform::NotificationCenter::defaultCenter().post(kLogoutNotification);
}

void ksFacebookManager::socialRequestDidLoad(const platform::Json&) {
    platform::log("success FB upload");
    platform::NotificationCenter::defaultCenter().post(kSuccessNotification);
}

void ksFacebookManager::socialRequestDidFail(const platform::Error& error) {
    platform::log("Failed with error: " + error.localizedDescription);
}

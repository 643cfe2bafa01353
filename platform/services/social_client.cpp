/*
 * Logs a user in through the browser and sends Graph requests, with every transfer going through
 * one shared operation queue. A login runs from authorize(), which stores a pending login and
 * opens the page, through handleOpenURL(), which checks the return against that login and consumes
 * it, to exchangeCode() and tokenArrived(), which store the token and its expiry date. A login
 * that breaks off on the way ends in loginFailed(). Graph requests touch none of this login state
 * and answer a delegate of their own.
 */
#include "platform/services/social_client.h"

#include <glib.h>

#include <array>

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/random_bytes.h"
#include "platform/net/json_request_operation.h"
#include "platform/net/multipart_form.h"
#include "platform/net/net_error.h"
#include "platform/net/url_query.h"
#include "platform/net/web_address.h"

namespace platform {
namespace {

constexpr std::size_t kSecretBytes = 32;  // of the state value and the code verifier
constexpr const char* kReturnPath = "authorize";
constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr const char* kErrorDomain = "platform.social";

// The one queue of every client's transfers; never destroyed.
const std::shared_ptr<OperationQueue>& socialQueue() {
    // A plain static object would be destroyed at program exit, when transfers may still be using
    // the queue; the pointer has no destructor to run, so the queue outlives them.
    static auto* const queue =
        new std::shared_ptr<OperationQueue>(OperationQueue::make("com.quillane.social"));
    return *queue;
}

// PKCE's S256 challenge: the verifier's SHA-256 digest in URL-safe base64.
std::string codeChallenge(const std::string& verifier) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    // The length is passed explicitly, so the digest covers exactly the verifier's bytes and does
    // not depend on a terminating null.
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()),
                      static_cast<gssize>(verifier.size()));
    std::array<std::byte, 32> digest{};
    // Goes in as the room in the buffer and comes back as the bytes written, 32 for SHA-256.
    // Reading the digest closes the checksum, so nothing can be added to it afterwards.
    gsize length = digest.size();
    g_checksum_get_digest(checksum, reinterpret_cast<guint8*>(digest.data()), &length);
    g_checksum_free(checksum);
    return base64UrlEncoded(std::span(digest).first(length));
}

// `base` with `query` added to any query it has.
std::string withQuery(const std::string& base, const std::string& query) {
    // With "b=2", "page" becomes "page?b=2" and "page?a=1" becomes "page?a=1&b=2".
    return base + (base.find('?') == std::string::npos ? '?' : '&') + query;
}

void send(HttpRequest request, JsonRequestOperation::Success success,
          JsonRequestOperation::Failure failure, std::shared_ptr<HttpTransport> transport) {
    socialQueue()->addOperation(JsonRequestOperation::make(
        std::move(request), std::move(success), std::move(failure), std::move(transport)));
}

}  // namespace

std::shared_ptr<SocialClient> SocialClient::make(Configuration configuration,
                                                 std::weak_ptr<SocialLoginDelegate> delegate,
                                                 UrlOpener openUrl,
                                                 std::shared_ptr<HttpTransport> transport) {
    // Shared ownership is a precondition of the class: the callbacks hold weak_from_this(), which
    // is empty for an object that no shared_ptr owns, and their answers would then be dropped
    // silently.
    return std::make_shared<SocialClient>(std::move(configuration), std::move(delegate),
                                          std::move(openUrl), std::move(transport));
}

// http_ is built from the members, not from the parameters, which have been moved from by then.
// This relies on configuration_ and transport_ being declared before http_ in the class.
SocialClient::SocialClient(Configuration configuration, std::weak_ptr<SocialLoginDelegate> delegate,
                           UrlOpener openUrl, std::shared_ptr<HttpTransport> transport)
    : configuration_(std::move(configuration)),
      delegate_(std::move(delegate)),
      openUrl_(std::move(openUrl)),
      transport_(std::move(transport)),
      http_(configuration_.addresses.graph, transport_) {}

// A token whose expiry date equals the present second no longer counts, and neither does a future
// date without a token.
bool SocialClient::isSessionValid() const {
    return !accessToken_.empty() && expirationDate_ > clock().now();
}

std::string SocialClient::returnScheme() const {
    return "fb" + configuration_.applicationId + configuration_.urlSchemeSuffix;
}

std::string SocialClient::redirectUri() const {
    return returnScheme() + "://" + kReturnPath;
}

// A login started at 1000 waits at 1599 but not at 1600. An expired one may still sit in
// pendingLogin_, so callers ask this method instead of testing the optional.
bool SocialClient::isLoginWaiting() const {
    return pendingLogin_ && clock().now() - pendingLogin_->startedAt < kLoginWaitSeconds;
}

std::optional<LoginReturnReceiver::AwaitedReturn> SocialClient::awaitedReturn() const {
    if (!isLoginWaiting()) return std::nullopt;
    return AwaitedReturn{returnScheme(), pendingLogin_->state};
}

// Each call draws a fresh state and verifier and replaces any login still waiting, whose late
// return then fails the state check. Permissions are joined by commas: "email" and "photos" become
// "email,photos".
void SocialClient::authorize(const std::vector<std::string>& permissions) {
    PendingLogin login{randomUrlSafeText(kSecretBytes), randomUrlSafeText(kSecretBytes),
                       redirectUri(), clock().now()};
    std::string scope;
    for (const auto& permission : permissions)
        scope += (scope.empty() ? "" : ",") + permission;
    const std::string page =
        withQuery(configuration_.addresses.authorize,
                  queryText({{"client_id", configuration_.applicationId},
                             {"redirect_uri", login.redirectUri},
                             {"response_type", "code"},
                             {"scope", scope},
                             {"state", login.state},
                             {"code_challenge", codeChallenge(login.codeVerifier)},
                             {"code_challenge_method", "S256"}}));
    // Stored only after the page address has been built from it, and before the browser opens, so
    // that a return finds the login already waiting.
    pendingLogin_ = std::move(login);
    if (!openUrl_ || !openUrl_(page)) {
        pendingLogin_.reset();
        // Queued rather than called directly, so the delegate is not answered inside authorize().
        // The weak pointer lets the client go away in the meantime.
        DispatchQueue::main()->async([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->loginFailed("the login page cannot be opened in the browser", false);
        });
    }
}

// The checks run in this order because the state comparison reads pendingLogin_, which the first
// check has shown to be set. A refusal leaves the waiting login in place, so a stray URL cannot
// end it.
bool SocialClient::handleOpenURL(const std::string& url) {
    const std::string scheme(urlScheme(url));
    const auto refuse = [&scheme](const std::string& why) {
        log("Refused a login return of the scheme \"" + scheme + "\": " + why);
        return false;
    };
    if (!isLoginWaiting()) return refuse("no login waits for one");
    if (scheme != returnScheme()) return refuse("the login waits for \"" + returnScheme() + "\"");
    const auto state = queryValue(url, "state");
    if (!state || !isAwaitedState(*state, pendingLogin_->state))
        return refuse("its state is not the waiting login's");

    // One return per login: whatever this one says, the login no longer waits.
    const PendingLogin login = std::move(*pendingLogin_);
    // Moving the value out leaves the optional engaged; this reset is what ends the waiting, so
    // the same URL handed in twice is refused the second time.
    pendingLogin_.reset();
    if (const auto error = queryValue(url, "error")) {
        DispatchQueue::main()->async([weak = weak_from_this(), error = *error] {
            if (auto self = weak.lock())
                self->loginFailed("the network answered " + error, error == "access_denied");
        });
        // True although the login failed: the answer says that the URL belonged to this login, not
        // that it succeeded.
        return true;
    }
    const auto code = queryValue(url, "code");
    if (!code || code->empty()) {
        DispatchQueue::main()->async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->loginFailed("its return carries no code", false);
        });
        return true;
    }
    exchangeCode(*code, login);
    return true;
}

// The redirect address must equal the one sent to the login page, hence the stored copy. The
// verifier leaves the program here for the first time; the server hashes it and compares the
// result with the challenge it got earlier.
void SocialClient::exchangeCode(const std::string& code, const PendingLogin& login) {
    HttpRequest request = http_.requestWithMethod("POST", configuration_.addresses.token);
    request.setBody(queryText({{"grant_type", "authorization_code"},
                               {"code", code},
                               {"redirect_uri", login.redirectUri},
                               {"client_id", configuration_.applicationId},
                               {"code_verifier", login.codeVerifier}}),
                    kFormType);
    // Weak, so that a transfer under way does not keep the client alive; a reply that comes after
    // the client has gone is dropped.
    const std::weak_ptr<SocialClient> weak = weak_from_this();
    send(
        std::move(request),
        [weak](const Json& reply) {
            if (auto self = weak.lock()) self->tokenArrived(reply);
        },
        [weak](const Error& error) {
            if (auto self = weak.lock())
                self->loginFailed("the token request failed: " + error.localizedDescription, false);
        },
        transport_);
}

void SocialClient::tokenArrived(const Json& reply) {
    const Json token = reply["access_token"];
    if (token.kind() != Json::Kind::Text || token.stringValue().empty()) {
        loginFailed("the token reply holds no access token", false);
        return;
    }
    const double lifetime = reply["expires_in"].doubleValue();
    accessToken_ = token.stringValue();
    // A lifetime of 3600 received at 1000 gives 4600; zero or less counts as no stated expiry.
    // Token and date are both set before the delegate is told, so it can already use the session.
    expirationDate_ = lifetime > 0 ? clock().now() + lifetime : kDistantFuture;
    if (auto receiver = delegate()) receiver->socialDidLogin();
}

// The reason goes to the log alone; the delegate learns only whether the user cancelled.
void SocialClient::loginFailed(const std::string& why, bool cancelled) {
    log(std::string("Social login not completed: ") + (cancelled ? "cancelled by the user" : why));
    if (auto receiver = delegate()) receiver->socialDidNotLogin(cancelled);
}

void SocialClient::requestWithGraphPath(const std::string& path, const GraphParameters& parameters,
                                        const std::string& method,
                                        std::weak_ptr<SocialRequestDelegate> delegate) {
    // Both answers capture the request's delegate and not the client, which is why they still
    // arrive once the client is gone.
    const auto succeeded = [delegate](const Json& result) {
        if (auto receiver = delegate.lock()) receiver->socialRequestDidLoad(result);
    };
    const auto failed = [delegate](const Error& error) {
        if (auto receiver = delegate.lock()) receiver->socialRequestDidFail(error);
    };
    // The comparison is exact, so "post" in lower case is refused as well.
    if (method != "POST") {
        DispatchQueue::main()->async([failed, method] {
            failed(Error{kErrorDomain, 1, "Graph requests are sent as POST, not " + method});
        });
        return;
    }
    MultipartForm form;
    for (const auto& [name, value] : parameters) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            form.addField(name, *text);
        } else {
            const auto& file = std::get<GraphFile>(value);
            form.addFile(name, file.fileName, file.contentType, file.data);
        }
    }
    // Body and content type must come from the same encoding, since the type names the boundary
    // that separates the parts of the body.
    MultipartForm::Encoded encoded = form.encode();
    HttpRequest request = http_.requestWithMethod("POST", path);
    request.setBody(std::move(encoded.body), encoded.contentType);
    send(std::move(request), succeeded, failed, transport_);
}

// Everything is cleared before the delegate is called, so it sees a logged-out client and may
// start a new login from its answer.
void SocialClient::logout() {
    accessToken_.clear();
    expirationDate_ = 0;
    pendingLogin_.reset();
    if (auto receiver = delegate()) receiver->socialDidLogout();
}

}  // namespace platform

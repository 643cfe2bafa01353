/*
 * Plays a social network's login and photo upload on a given HTTP server, following OAuth's
 * authorization-code flow with PKCE. The login page stores a grant under a random code, the token
 * route trades that code for an access token carrying the granted scope, and the photo route
 * accepts uploads that bring such a token. Codes, tokens and photos are shared by the serving
 * threads and by the accessors, under one mutex that is held only around the lookups and changes.
 */
#include "tools/sample-server/social_stand_in.h"

#include <glib.h>
#include <httplib.h>

#include <array>

#include "platform/foundation/json_value.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random_bytes.h"
#include "platform/foundation/url_encoding.h"
#include "tools/sample-server/request_log.h"

namespace sample {
namespace {

constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr std::size_t kSecretBytes = 24;

void answerJson(httplib::Response& response, int status, const platform::Json& body) {
    response.status = status;
    response.set_content(body.toJsonText(), "application/json");
}

// Refusals share status 400 and OAuth's error shape; clients tell them apart by the "error" text.
void refuse(httplib::Response& response, const std::string& error, const std::string& why) {
    answerJson(response, kBadRequest,
               platform::Json::object(
                   {{"error", platform::Json(error)}, {"error_description", platform::Json(why)}}));
}

// What may stand inside an HTML attribute in double quotes.
std::string htmlEscaped(std::string_view text) {
    // Works character by character, so the ampersands it inserts are not escaped again: a&b
    // becomes a&amp;b.
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// PKCE's S256: the verifier's SHA-256 digest in URL-safe base64.
std::string s256(const std::string& verifier) {
    std::array<std::byte, 32> digest{};
    // Goes in as the buffer's size and comes back as the number of digest bytes written.
    gsize length = digest.size();
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()),
                      static_cast<gssize>(verifier.size()));
    // Reading the digest closes the checksum, so no more data can be added after this call.
    g_checksum_get_digest(checksum, reinterpret_cast<guint8*>(digest.data()), &length);
    g_checksum_free(checksum);
    return platform::base64UrlEncoded(std::span(digest).first(length));
}

bool isJpeg(const std::string& data) {
    // Checks the start-of-image marker FF D8 and the FF that opens the next marker, and nothing
    // further in. The casts are needed where char is signed, since 0xFF would then read as -1.
    return data.size() > 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
           static_cast<unsigned char>(data[1]) == 0xD8 &&
           static_cast<unsigned char>(data[2]) == 0xFF;
}

// Reads the target itself, because the library's parameters can also hold fields from a
// form-encoded body and would not tell where a token came from.
bool tokenInQuery(const httplib::Request& request) {
    for (const auto& [name, value] : splitQuery(request.target))
        if (name == "access_token") return true;
    return false;
}

// A missing field and an empty one both give empty text; callers that must tell them apart ask
// has_file first.
std::string formField(const httplib::Request& request, const char* name) {
    return request.has_file(name) ? request.get_file_value(name).content : std::string();
}

}  // namespace

// The handlers capture this object, so it must outlive the server they are registered on.
void SocialStandIn::serveOn(httplib::Server& http) {
    http.Get(kAuthorizePath, [this](const httplib::Request& request, httplib::Response& response) {
        const std::string clientId = request.get_param_value("client_id");
        const std::string redirectUri = request.get_param_value("redirect_uri");
        const std::string state = request.get_param_value("state");
        if (clientId.empty() || !redirectUri.starts_with("fb" + clientId) ||
            redirectUri.find("://") == std::string::npos) {
            return refuse(response, "invalid_request", "redirect_uri is not this client's");
        }
        if (request.get_param_value("response_type") != "code" || state.empty() ||
            request.get_param_value("code_challenge").empty() ||
            request.get_param_value("code_challenge_method") != "S256") {
            return refuse(response, "invalid_request",
                          "a login needs response_type=code, a state and an S256 code challenge");
        }
        const std::string code = platform::randomUrlSafeText(kSecretBytes);
        {
            std::lock_guard lock(mutex_);
            // Keeps what the token request must match later: the client, the redirect address, the
            // challenge and the scope.
            codes_[code] = {clientId, redirectUri, request.get_param_value("code_challenge"),
                            request.get_param_value("scope")};
        }
        const std::string allow = redirectUri + "?code=" + platform::percentEncoded(code) +
                                  "&state=" + platform::percentEncoded(state);
        // Refusing returns the state too, so the client can match the answer to its login. The
        // code stored above is then simply not used.
        const std::string cancel = redirectUri +
                                   "?error=access_denied&error_reason=user_denied&state=" +
                                   platform::percentEncoded(state);
        response.set_content(
            "<!DOCTYPE html><html><head><title>Log in</title></head><body>"
            "<h1>Sample social network</h1><p>Kestrix asks to post photos for you (" +
                htmlEscaped(request.get_param_value("scope")) + ").</p><p><a id=\"allow\" href=\"" +
                htmlEscaped(allow) + "\">Allow</a> <a id=\"cancel\" href=\"" + htmlEscaped(cancel) +
                "\">Cancel</a></p></body></html>",
            "text/html; charset=utf-8");
    });

    http.Post(kTokenPath, [this](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("grant_type") != "authorization_code") {
            return refuse(response, "unsupported_grant_type", "only authorization_code");
        }
        Grant grant;
        {
            std::lock_guard lock(mutex_);
            const auto found = codes_.find(request.get_param_value("code"));
            if (found == codes_.end()) {
                return refuse(response, "invalid_grant", "unknown or used code");
            }
            grant = found->second;
            // The code is used up before the checks below, so an exchange that fails on the client
            // or the verifier cannot be tried again with it. Lookup and removal share one lock, so
            // two requests cannot both redeem the same code.
            codes_.erase(found);
        }
        if (grant.clientId != request.get_param_value("client_id") ||
            grant.redirectUri != request.get_param_value("redirect_uri")) {
            return refuse(response, "invalid_grant", "the code was given to another client");
        }
        // Proves that the caller began the login: the challenge went out with the login request,
        // and the verifier behind it is shown only now.
        if (s256(request.get_param_value("code_verifier")) != grant.challenge) {
            return refuse(response, "invalid_grant", "the code verifier does not match");
        }
        const std::string token = platform::randomUrlSafeText(kSecretBytes);
        {
            std::lock_guard lock(mutex_);
            // Only the scope is kept with the token, as the upload needs nothing else from the
            // grant.
            tokens_[token] = grant.scope;
        }
        answerJson(response, kOk,
                   platform::Json::object({{"access_token", platform::Json(token)},
                                           {"token_type", platform::Json("bearer")},
                                           {"expires_in", platform::Json(kTokenLifetime)}}));
    });

    http.Post(kPhotosPath, [this](const httplib::Request& request, httplib::Response& response) {
        // Checked first, so a token in the URL is refused even when the rest of the upload is
        // right.
        if (tokenInQuery(request)) {
            return refuse(response, "invalid_request", "an access token never goes in a URL");
        }
        if (!request.is_multipart_form_data()) {
            return refuse(response, "invalid_request", "a photo comes as multipart/form-data");
        }
        // A missing field gives empty text, which goes through the same lookup as a wrong token.
        const std::string token = formField(request, "access_token");
        {
            std::lock_guard lock(mutex_);
            const auto found = tokens_.find(token);
            if (found == tokens_.end()) {
                return refuse(response, "invalid_token", "unknown access token");
            }
            if (found->second.find("publish_stream") == std::string::npos) {
                return refuse(response, "insufficient_scope", "publish_stream was not granted");
            }
        }
        // The field must be there but may be empty.
        if (!request.has_file("message")) return refuse(response, "invalid_request", "no message");
        // A missing picture gives an empty part, which fails the type test below.
        const httplib::MultipartFormData source = request.get_file_value("source");
        // Both the declared type and the first bytes must say JPEG.
        if (source.content_type != "image/jpeg" || !isJpeg(source.content)) {
            return refuse(response, "invalid_request", "source is not a JPEG picture");
        }
        // Keeps the size of the picture, not its bytes.
        Photo photo{formField(request, "message"), source.filename, source.content.size()};
        std::size_t number = 0;
        {
            std::lock_guard lock(mutex_);
            photos_.push_back(photo);
            // Taken under the same lock as the insertion, so uploads at the same time get
            // different numbers. The first photo is 1, with id "1" and post_id "1_1".
            number = photos_.size();
        }
        platform::log("sample server: photo " + std::to_string(number) + " posted, " +
                      std::to_string(photo.jpegBytes) + " bytes of JPEG, \"" + photo.message +
                      "\"");
        answerJson(
            response, kOk,
            platform::Json::object({{"id", platform::Json(std::to_string(number))},
                                    {"post_id", platform::Json("1_" + std::to_string(number))}}));
    });
}

// Returns a copy, so the caller can go through it while uploads continue.
std::vector<SocialStandIn::Photo> SocialStandIn::photos() const {
    std::lock_guard lock(mutex_);
    return photos_;
}

std::vector<std::string> SocialStandIn::issuedTokens() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> tokens;
    for (const auto& [token, scope] : tokens_)
        tokens.push_back(token);
    return tokens;
}

}  // namespace sample

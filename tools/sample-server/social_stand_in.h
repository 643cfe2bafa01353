#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
}

namespace sample {

// A stand-in for the social network that shared pictures are posted to, with the checks a real
// one makes, for the demo and the tests:
//   GET  /dialog/oauth?client_id=..&redirect_uri=..&response_type=code&scope=..&state=..
//        &code_challenge=..&code_challenge_method=S256
//        the login page: "Allow" returns to redirect_uri with a code and the state, "Cancel"
//        with error=access_denied and the state
//   POST /oauth/access_token    a form of grant_type=authorization_code, code, redirect_uri,
//        client_id and code_verifier: {"access_token":..,"token_type":"bearer","expires_in":..}
//        for a code of this server, used once, whose challenge the verifier meets
//   POST /graph/me/photos       a multipart form of access_token, message and source (a JPEG):
//        {"id":..,"post_id":..} for a token of this server with the permission publish_stream
// A refused request gets 400 and a JSON error; an access token in a URL's query is refused. No
// token is ever logged. Thread-safe.
class SocialStandIn {
public:
    static constexpr const char* kAuthorizePath = "/dialog/oauth";
    static constexpr const char* kTokenPath = "/oauth/access_token";
    static constexpr const char* kPhotosPath = "/graph/me/photos";
    static constexpr double kTokenLifetime = 60.0 * 24 * 3600;

    struct Photo {
        std::string message;
        std::string fileName;
        std::size_t jpegBytes = 0;
    };

    void serveOn(httplib::Server& http);

    std::vector<Photo> photos() const;
    // The tokens handed out, for tests that look for them where they must never be.
    std::vector<std::string> issuedTokens() const;

private:
    struct Grant {
        std::string clientId;
        std::string redirectUri;
        std::string challenge;
        std::string scope;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Grant> codes_;         // guarded by mutex_; each used once
    std::unordered_map<std::string, std::string> tokens_;  // token to scope; guarded by mutex_
    std::vector<Photo> photos_;                            // guarded by mutex_
};

}  // namespace sample

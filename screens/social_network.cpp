/*
 * Looks the social network's values up in the standard user defaults on each call and falls back
 * to built-in ones, so a changed default counts from the next call on.
 */
#include "screens/social_network.h"

#include "platform/foundation/user_defaults.h"
#include "traffic/data_server.h"

namespace {

std::string configured(const char* key, const std::string& otherwise) {
    return platform::UserDefaults::standard().stringForKey(key).value_or(otherwise);
}

}  // namespace

std::string facebookApplicationId() {
    return configured("ksFacebookAppID", kDefaultFacebookApplicationId);
}

platform::SocialNetworkAddresses facebookAddresses() {
    // Read once, so the three fallback addresses share one base.
    const std::string server = dataServerBaseAddress();
    return {configured("ksFacebookAuthorizeAddress", server + "/dialog/oauth"),
            configured("ksFacebookTokenAddress", server + "/oauth/access_token"),
            configured("ksFacebookGraphAddress", server + "/graph")};
}

#pragma once

#include <string>

#include "platform/services/social_client.h"

// The social network that shared pictures are posted to, from the user defaults, each with the
// value the program uses when none is set: the sample server's stand-ins on the data server.
// Any thread.

// The application identifier when none is set; the program's desktop entry handles the scheme
// of the login's return that it gives, "fb100200300400500hd".
inline constexpr const char* kDefaultFacebookApplicationId = "100200300400500";

// The program's application identifier there: "ksFacebookAppID".
std::string facebookApplicationId();

// Its login page, token exchange and Graph base: "ksFacebookAuthorizeAddress",
// "ksFacebookTokenAddress" and "ksFacebookGraphAddress".
platform::SocialNetworkAddresses facebookAddresses();

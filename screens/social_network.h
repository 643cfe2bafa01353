#pragma once

#include <string>

#include "platform/services/social_client.h"

// The social network that shared pictures are posted to, from the user defaults, each with the
// value the program uses when none is set: the sample server's stand-ins on the data server.
// Any thread.

// The program's application identifier there: "ksFacebookAppID".
std::string facebookApplicationId();

// Its login page, token exchange and Graph base: "ksFacebookAuthorizeAddress",
// "ksFacebookTokenAddress" and "ksFacebookGraphAddress".
platform::SocialNetworkAddresses facebookAddresses();

#pragma once

#include <string_view>

#include "platform/services/login_return.h"

// Hands `url` to `client` (none: nothing waits) only when it is the return of the login that the
// client waits for: the awaited scheme, and a "state" in the query or the fragment equal to the
// login's. Anything else, a forged return included, is turned away without reaching the client.
// The client's answer, or false when turned away.
bool handOverLoginReturn(platform::LoginReturnReceiver* client, std::string_view url);

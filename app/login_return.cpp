/*
 * Checks a URL against the login in progress before the client sees it: the scheme first, then the
 * state. Only a URL that passes both is handed on.
 */
#include "app/login_return.h"

#include "app/launch_url.h"

namespace {

constexpr const char* kStateKey = "state";

// Browser logins hand their answer back in the query or, as with tokens, in the fragment.
bool carriesState(const URLParts& parts, std::string_view state) {
    for (const auto& part : {parts.query, parts.fragment}) {
        if (!part) continue;
        const QueryDictionary values = parseQueryString(*part);
        // The first part that has a state decides: a wrong one in the query fails even if the
        // fragment holds the right one.
        if (const auto given = values.find(kStateKey); given != values.end()) {
            return platform::isAwaitedState(given->second, state);
        }
    }
    return false;
}

}  // namespace

bool handOverLoginReturn(platform::LoginReturnReceiver* client, std::string_view url) {
    if (!client) return false;
    const auto awaited = client->awaitedReturn();
    const auto parts = splitURL(url);
    // An empty awaited state is refused here, before any state from the URL is compared with it.
    if (!awaited || awaited->state.empty() || !parts || parts->scheme != awaited->scheme ||
        !carriesState(*parts, awaited->state)) {
        return false;
    }
    return client->handleOpenURL(std::string(url));
}

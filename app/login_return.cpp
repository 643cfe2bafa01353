#include "app/login_return.h"

#include "app/launch_url.h"

namespace {

constexpr const char* kStateKey = "state";

// Compares in a time that does not depend on where the texts differ, so that the awaited value
// cannot be found a character at a time.
bool sameSecret(std::string_view given, std::string_view awaited) {
    if (given.size() != awaited.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ awaited[i]);
    }
    return difference == 0;
}

// Browser logins hand their answer back in the query or, as with tokens, in the fragment.
bool carriesState(const URLParts& parts, std::string_view state) {
    for (const auto& part : {parts.query, parts.fragment}) {
        if (!part) continue;
        const QueryDictionary values = parseQueryString(*part);
        if (const auto given = values.find(kStateKey); given != values.end()) {
            return sameSecret(given->second, state);
        }
    }
    return false;
}

}  // namespace

bool handOverLoginReturn(platform::LoginReturnReceiver* client, std::string_view url) {
    if (!client) return false;
    const auto awaited = client->awaitedReturn();
    const auto parts = splitURL(url);
    if (!awaited || awaited->state.empty() || !parts || parts->scheme != awaited->scheme ||
        !carriesState(*parts, awaited->state)) {
        return false;
    }
    return client->handleOpenURL(std::string(url));
}

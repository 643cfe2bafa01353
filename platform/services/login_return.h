#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A client that starts a login in the user's browser (a social network's) and takes back the URL
// through which the login returns to the program. The program hands such a URL on only while
// the client waits for it, and only when it carries the state value the login was started with,
// so that a URL forged by another program never passes for a login. Main thread only.
class LoginReturnReceiver {
public:
    virtual ~LoginReturnReceiver() = default;

    // The login that this client started and still waits for.
    struct AwaitedReturn {
        std::string scheme;  // the scheme of its return URL, compared exactly
        std::string state;   // the unguessable value the return carries back as "state"
    };
    // Nullopt while no login waits.
    virtual std::optional<AwaitedReturn> awaitedReturn() const = 0;

    // Takes the return URL of the awaited login; true when it was that login's.
    virtual bool handleOpenURL(const std::string& url) = 0;
};

// Whether a return's state is the awaited one, compared in a time that does not depend on where
// the texts differ, so that the awaited value cannot be found a character at a time.
inline bool isAwaitedState(std::string_view given, std::string_view awaited) {
    if (given.size() != awaited.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ awaited[i]);
    return difference == 0;
}

}  // namespace platform

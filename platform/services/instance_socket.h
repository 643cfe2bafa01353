#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/foundation/folders.h"

namespace platform {

// One running program per home, the way desktop programs hand a second start's work to the
// first: the first start for a home claims the home's socket and listens on it; a later start
// finds it claimed and connects, to hand its message (a URL) to the running program and end.
//
// The sockets lie in a folder that nobody but the user may enter (owned by the user, mode
// 0700), one per home, and the listener answers only the user's own processes. A lock file
// beside each socket, held while its program listens, settles which of two starts at the same
// moment claims the home, and lets a socket left behind by a program that crashed be replaced.

inline constexpr const char* kInstanceErrorDomain = "platform.instance";
// A message longer than this is refused.
inline constexpr size_t kMaxInstanceMessageLength = 4096;

// Where one home's program listens.
struct InstanceAddress {
    std::filesystem::path folder;
    std::filesystem::path socket;
    std::filesystem::path lock;

    // The socket and the lock of `home` (any text that names it, such as its data folder), in
    // `folder`, named after a digest of the home so that any home fits a socket's short name.
    static InstanceAddress of(std::filesystem::path folder, std::string_view home);
};

// The folder of the program's sockets: $XDG_RUNTIME_DIR/<program>; where the session has no
// runtime folder (the variable is unset or not absolute), <temporary folder>/<program>-<user
// id>, with a log line.
std::filesystem::path instanceFolder(std::string_view program,
                                     const Folders::Environment& environment);

// Listens on a claimed home's socket, on a thread of its own, while it lives; hands each message
// to the receiver on the main run loop. Refuses, with a log line, a message longer than the bound,
// one that does not end within a few seconds and one from another user. Going, it removes the
// socket and gives up the claim.
class InstanceListener {
public:
    using Receiver = std::function<void(std::string message)>;
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

private:
    friend struct InstanceClaimer;
    struct State;
    explicit InstanceListener(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A connection to the program that holds a home's claim.
class RunningInstance {
public:
    RunningInstance(RunningInstance&&) noexcept;
    RunningInstance& operator=(RunningInstance&&) noexcept;
    ~RunningInstance();

    // Sends the message and waits, a few seconds at most, for the program to take it. Nullopt
    // when it did; else why not (too long to send, refused, no answer). Once only.
    std::optional<Error> send(std::string_view message);

private:
    friend struct InstanceClaimer;
    explicit RunningInstance(int connection);
    int connection_ = -1;
};

using InstanceClaim = std::variant<std::unique_ptr<InstanceListener>, RunningInstance, Error>;

// Claims the home at `address` for this process and listens for messages to `receiver`, or,
// when a program holds it already, connects to that program. An error when the folder is not
// the user's alone, the socket cannot be made, or a program holds the claim but never listens.
InstanceClaim claimInstance(const InstanceAddress& address, InstanceListener::Receiver receiver);

}  // namespace platform

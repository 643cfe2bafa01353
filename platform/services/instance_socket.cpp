/*
 * Makes one program per user and home the listener on a Unix socket and lets later starts hand it
 * a message. claimInstance() first tries to connect, which yields a RunningInstance; otherwise it
 * takes a file lock and becomes the InstanceListener. The listener's thread reads one message per
 * connection, posts it to the main loop and answers with one byte, which RunningInstance::send()
 * waits for. The lock, not the socket file, decides who may remove and bind the socket, so it is
 * held from before the bind until after the file's removal.
 */
#include "platform/services/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// While another start is between its claim and its first listening, a later one waits for it
// this often and this long.
constexpr auto kClaimRetryInterval = std::chrono::milliseconds(10);
// 100 tries 10 ms apart make about one second before claimInstance() gives up.
constexpr int kClaimAttempts = 100;
// A connection's message must end within this; the sender waits a little longer for the answer.
constexpr auto kMessageTime = std::chrono::seconds(2);
// One thread serves the connections in turn, so a sender may also wait behind others: two stalled
// ones ahead of it use up to 4 of these 5 seconds.
constexpr auto kAnswerTime = std::chrono::seconds(5);
constexpr int kListenBacklog = 8;
constexpr char kTaken = 'Y';
constexpr char kRefused = 'N';

enum ErrorCode { kUnsafeFolder = 1, kNameTooLong, kNotListening, kTooLong, kRefusedCode };

// Owns one file descriptor.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

Error systemError(const std::string& what) {
    // Read first, before building the text can change errno; callers must come here straight after
    // the failed call.
    const int code = errno;
    return {kInstanceErrorDomain, code, what + ": " + std::generic_category().message(code)};
}

// The folder must be a real folder of this user's that nobody else may enter: the sockets in it
// are then out of reach of other users whatever their own modes.
std::optional<Error> prepareFolder(const std::filesystem::path& folder) {
    // An existing folder passes at this point, because the checks below judge it whoever made it.
    // Only the last level is made, so the parent must exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return systemError("cannot make " + folder.string());
    }
    struct stat info {};
    // lstat looks at a symbolic link itself, so a link to a good folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &info) != 0)
        return systemError("cannot look at " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return Error{kInstanceErrorDomain, kUnsafeFolder,
                     folder.string() + " is not a folder that only this user may enter"};
    }
    return std::nullopt;
}

struct SocketName {
    sockaddr_un address{};
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
    static constexpr socklen_t size = sizeof(sockaddr_un);
};

std::optional<SocketName> socketNameOf(const std::filesystem::path& path) {
    SocketName name;
    name.address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The path needs its closing zero inside sun_path: with Linux's 108 bytes, a path of 107 bytes
    // fits and one of 108 does not.
    if (text.size() >= sizeof name.address.sun_path) return std::nullopt;
    std::memcpy(name.address.sun_path, text.c_str(), text.size() + 1);
    return name;
}

// Empty on any failure, so a missing socket file and one that nobody listens on look the same to
// claimInstance(), which then tries the lock.
Descriptor connectedTo(const SocketName& name) {
    Descriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connection && ::connect(connection.get(), name.get(), SocketName::size) != 0) return {};
    return connection;
}

// Milliseconds left until `deadline`, for poll(); 0 once it has passed.
int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `fd` to be readable before the deadline; false when time ran out or poll failed.
bool readableBefore(int fd, SteadyClock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each turn, so interrupting signals do not lengthen
        // the wait.
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, millisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

void sendByte(int fd, char byte) {
    // The sender may have gone already; there is nobody left to tell.
    (void)::send(fd, &byte, 1, MSG_NOSIGNAL);
}

// A message as far as it arrived: its first bytes up to the bound, its whole length, whether it
// ended (the sender closed its side) in time.
struct Received {
    // The whole message when length is within the bound; past it, the chunk that crosses the bound
    // is left out entirely.
    std::string text;
    size_t length = 0;
    bool ended = false;
};

Received receive(int fd) {
    Received received;
    // Set once for the whole message, so a sender that trickles bytes gets no extra time.
    const auto deadline = SteadyClock::now() + kMessageTime;
    char buffer[1024];
    while (readableBefore(fd, deadline)) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // Zero bytes mean that the sender shut down its side; an error leaves ended false, as
            // a timeout does.
            received.ended = count == 0;
            break;
        }
        const auto bytes = static_cast<size_t>(count);
        // Past the bound the bytes are only counted, so that the sender can finish and read
        // the refusal.
        if (received.length + bytes <= kMaxInstanceMessageLength)
            received.text.append(buffer, bytes);
        received.length += bytes;
    }
    return received;
}

bool fromThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

// Members are destroyed in reverse order, so the listening socket closes before the lock is let
// go. The thread holds a plain pointer to this object and must be joined before it is destroyed.
struct InstanceListener::State {
    InstanceAddress address;
    Receiver receiver;
    Descriptor lock;
    Descriptor listening;
    Descriptor stop;
    std::thread thread;

    // The connection's message, or nullopt (with a log line, but for an empty one) when it is
    // refused.
    static std::optional<std::string> messageOn(int connection) {
        if (!fromThisUser(connection)) {
            log("Instance socket: refused a connection from another user");
            return std::nullopt;
        }
        Received message = receive(connection);
        if (!message.ended) {
            log("Instance socket: dropped a message that did not end within 2 s");
            return std::nullopt;
        }
        if (message.length > kMaxInstanceMessageLength) {
            log("Instance socket: refused a message of " + std::to_string(message.length) +
                " bytes, longer than " + std::to_string(kMaxInstanceMessageLength));
            return std::nullopt;
        }
        // A later start that connects and drops its RunningInstance without sending ends up here,
        // so this case goes unlogged.
        if (message.text.empty()) return std::nullopt;
        return std::move(message.text);
    }

    // kTaken says that the message is queued for the main loop, not that the receiver has run. The
    // closure has its own copy of the receiver, so a queued message does not need the listener to
    // be still there.
    void answer(int connection) const {
        auto message = messageOn(connection);
        if (message) {
            RunLoop::main().post([receiver = receiver, text = std::move(*message)]() mutable {
                receiver(std::move(text));
            });
        }
        // The optional still tests true here: moving its text out does not empty it.
        sendByte(connection, message ? kTaken : kRefused);
    }

    void serve() const {
        for (;;) {
            pollfd watched[] = {{listening.get(), POLLIN, 0}, {stop.get(), POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                log("Instance socket: stopped listening: " +
                    systemError("poll").localizedDescription);
                return;
            }
            // Checked before accepting, so connections still waiting are not served once a stop is
            // asked for.
            if (watched[1].revents != 0) return;
            Descriptor connection(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection) answer(connection.get());
        }
    }
};

// Makes the claim's two outcomes, which only this file may make.
struct InstanceClaimer {
    static InstanceClaim listen(const InstanceAddress& address, const SocketName& name,
                                Descriptor lock, InstanceListener::Receiver receiver) {
        // Holding the lock, no program listens here: a socket left behind is a crashed one's.
        ::unlink(address.socket.c_str());
        auto state = std::make_unique<InstanceListener::State>();
        state->address = address;
        state->receiver = std::move(receiver);
        state->lock = std::move(lock);
        state->listening = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!state->listening ||
            ::bind(state->listening.get(), name.get(), SocketName::size) != 0 ||
            ::listen(state->listening.get(), kListenBacklog) != 0) {
            return systemError("cannot listen on " + address.socket.string());
        }
        state->stop = Descriptor(::eventfd(0, EFD_CLOEXEC));
        if (!state->stop) {
            ::unlink(address.socket.c_str());
            return systemError("cannot make the listener's stop signal");
        }
        // The thread starts last, when all that serve() reads is set. The State is on the heap, so
        // this pointer stays good when the unique_ptr moves into the listener.
        InstanceListener::State* serving = state.get();
        state->thread = std::thread([serving] { serving->serve(); });
        return std::unique_ptr<InstanceListener>(new InstanceListener(std::move(state)));
    }

    static RunningInstance connected(Descriptor connection) {
        return RunningInstance(connection.release());
    }
};

InstanceAddress InstanceAddress::of(std::filesystem::path folder, std::string_view home) {
    // FNV-1a: short, stable names; the home only picks the file, it guards nothing.
    std::uint64_t digest = 14695981039346656037u;
    for (const char c : home) {
        // The cast keeps bytes above 127 from being sign-extended, and the product wraps modulo
        // 2^64. An empty home keeps the start value and gives cbf29ce484222325.socket.
        digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016" PRIx64, digest);
    InstanceAddress address{std::move(folder), {}, {}};
    address.socket = address.folder / (std::string(name) + ".socket");
    address.lock = address.folder / (std::string(name) + ".lock");
    return address;
}

std::filesystem::path instanceFolder(std::string_view program,
                                     const Folders::Environment& environment) {
    // A relative value is passed over like a missing one. With /run/user/1000 and a program called
    // app the folder is /run/user/1000/app; otherwise it is, say, /tmp/app-1000, where the user id
    // keeps the users of a shared folder apart.
    if (const auto runtime = environment("XDG_RUNTIME_DIR");
        runtime && std::filesystem::path(*runtime).is_absolute()) {
        return std::filesystem::path(*runtime) / program;
    }
    auto fallback = std::filesystem::temp_directory_path() /
                    (std::string(program) + "-" + std::to_string(::geteuid()));
    log("XDG_RUNTIME_DIR is not set: the program's socket is kept in " + fallback.string());
    return fallback;
}

InstanceListener::InstanceListener(std::unique_ptr<State> state) : state_(std::move(state)) {}

InstanceListener::~InstanceListener() {
    const std::uint64_t stop = 1;
    if (::write(state_->stop.get(), &stop, sizeof stop) < 0) {
        log("Instance socket: " + systemError("cannot stop the listener").localizedDescription);
    }
    // Waits for a connection that is being served, about 2 s at most if its message is slow.
    state_->thread.join();
    // Removed while the lock is still held, so that it is never a newer program's socket.
    ::unlink(state_->address.socket.c_str());
}

RunningInstance::RunningInstance(int connection) : connection_(connection) {}
RunningInstance::RunningInstance(RunningInstance&& other) noexcept
    : connection_(std::exchange(other.connection_, -1)) {}
RunningInstance& RunningInstance::operator=(RunningInstance&& other) noexcept {
    std::swap(connection_, other.connection_);
    return *this;
}
RunningInstance::~RunningInstance() {
    if (connection_ >= 0) ::close(connection_);
}

std::optional<Error> RunningInstance::send(std::string_view message) {
    if (message.size() > kMaxInstanceMessageLength) {
        return Error{kInstanceErrorDomain, kTooLong,
                     "longer than " + std::to_string(kMaxInstanceMessageLength) + " bytes"};
    }
    // From here the connection is used up: it is closed on return, and a further send() gets an
    // error. A message refused above for its length has not touched it, so a shorter one can still
    // follow.
    Descriptor connection(std::exchange(connection_, -1));
    while (!message.empty()) {
        // The socket may take only part of the text, and the rest goes round again. MSG_NOSIGNAL
        // makes a closed peer an error here instead of a SIGPIPE, which would by default end the
        // program.
        const ssize_t sent = ::send(connection.get(), message.data(), message.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return systemError("cannot send to the running program");
        message.remove_prefix(static_cast<size_t>(sent));
    }
    ::shutdown(connection.get(), SHUT_WR);
    // The half close above ends the message for receive() but leaves this side open for the
    // answer; without it the listener would wait out its 2 s and refuse.
    char answer = kRefused;
    if (!readableBefore(connection.get(), SteadyClock::now() + kAnswerTime) ||
        ::recv(connection.get(), &answer, 1, 0) != 1) {
        return Error{kInstanceErrorDomain, kNotListening, "the running program did not answer"};
    }
    if (answer != kTaken) {
        return Error{kInstanceErrorDomain, kRefusedCode, "the running program refused it"};
    }
    return std::nullopt;
}

InstanceClaim claimInstance(const InstanceAddress& address, InstanceListener::Receiver receiver) {
    if (auto unsafe = prepareFolder(address.folder)) return *unsafe;
    const auto name = socketNameOf(address.socket);
    if (!name) {
        return Error{kInstanceErrorDomain, kNameTooLong,
                     address.socket.string() + " is too long for a socket's name"};
    }
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        if (Descriptor running = connectedTo(*name)) {
            return InstanceClaimer::connected(std::move(running));
        }
        // The lock file stays in the folder: the flock on it marks the claim, and the kernel drops
        // that when its holder ends, even by a crash.
        Descriptor lock(
            ::open(address.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock) return systemError("cannot open " + address.lock.string());
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            return InstanceClaimer::listen(address, *name, std::move(lock), std::move(receiver));
        }
        // A held lock means that its owner is not listening yet or is just leaving; a later turn
        // finds its socket or gets the lock.
        if (errno != EWOULDBLOCK) return systemError("cannot lock " + address.lock.string());
        std::this_thread::sleep_for(kClaimRetryInterval);
    }
    return Error{kInstanceErrorDomain, kNotListening,
                 "the program that claimed " + address.socket.string() + " does not listen"};
}

}  // namespace platform

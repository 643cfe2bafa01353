// One running program per home: claiming a home's socket, handing a message to the program that
// holds it, and what the listener refuses.

#include "platform/services/instance_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/loop_driver.h"
#include "tests/support/socket_client.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// lstat() looks at a link itself, not at its target. If it fails the result is 0, which matches no
// mode expected here.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class InstanceSocketTest : public testing::Test {
protected:
    // The receiver holds `this`, so a listener must not outlive the fixture. `onMainThread` never
    // returns to true: one message delivered on another thread spoils it for the whole test.
    InstanceListener::Receiver receiver() {
        return [this](std::string message) {
            onMainThread = onMainThread && RunLoop::main().isCurrentThread();
            received.push_back(std::move(message));
        };
    }
    // Gives null both when another program holds the socket and when the claim fails, so callers
    // assert on the result.
    std::unique_ptr<InstanceListener> listen(const InstanceAddress& at) {
        auto claim = claimInstance(at, receiver());
        auto* listener = std::get_if<std::unique_ptr<InstanceListener>>(&claim);
        return listener ? std::move(*listener) : nullptr;
    }
    // Waits, in real time, for the listener's thread to hand over `count` messages in all.
    bool receivedCount(size_t count) {
        // Waits for at least `count` and then demands exactly that many, so a surplus message
        // fails too. The count runs from the start of the test, as `received` is never cleared.
        return driver.runUntil([&] { return received.size() >= count; }) &&
               received.size() == count;
    }

    kxtest::TempFolder runtime;
    // Only the address is formed here; the folder itself is created by the first claim, with mode
    // 0700.
    const InstanceAddress address = InstanceAddress::of(runtime / "kestrix", "/home/pilot/data");
    kxtest::LoopDriver driver;
    std::vector<std::string> received;
    bool onMainThread = true;
};

TEST_F(InstanceSocketTest, TheFirstClaimListensAndALaterOneHandsItsMessageOver) {
    const auto listener = listen(address);
    ASSERT_TRUE(listener);
    EXPECT_EQ(modeOf(address.folder), 0700u);
    EXPECT_TRUE(std::filesystem::is_socket(address.socket));

    // The listener above still holds the socket, so this claim yields a RunningInstance, even
    // within one process.
    auto later = claimInstance(address, receiver());
    ASSERT_TRUE(std::holds_alternative<RunningInstance>(later));
    // send() returns an optional error, so nullopt means that the message was taken.
    EXPECT_EQ(std::get<RunningInstance>(later).send("kskestrix:?flight=BAW123"), std::nullopt);
    ASSERT_TRUE(receivedCount(1));
    EXPECT_EQ(received[0], "kskestrix:?flight=BAW123");
    EXPECT_TRUE(onMainThread);
}

TEST_F(InstanceSocketTest, MessagesBeyondTheBoundOrEmptyAreRefused) {
    const auto listener = listen(address);
    ASSERT_TRUE(listener);
    // 4096 bytes is the last length taken and 4097 the first refused. An empty message is refused
    // as well, but without a log line.
    const struct {
        size_t length;
        bool taken;
        const char* logged;
    } cases[] = {
        {kMaxInstanceMessageLength, true, nullptr},
        {kMaxInstanceMessageLength + 1, false, "refused a message of 4097 bytes, longer than 4096"},
        {100'000, false, "refused a message of 100000 bytes, longer than 4096"},
        {0, false, nullptr},
    };
    size_t taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        LogCapture log;
        // A plain client, because RunningInstance::send() refuses an overlong message itself and
        // the listener would never see it.
        kxtest::SocketClient client(address.socket);
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(client.send(std::string(c.length, 'x')), c.taken ? 'Y' : 'N');
        if (c.taken) ++taken;
        // After a refusal the total has not changed, so this returns at once and shows that
        // nothing extra had arrived.
        ASSERT_TRUE(receivedCount(taken));
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << testing::PrintToString(log.lines());
        }
    }
    EXPECT_EQ(received, std::vector<std::string>{std::string(kMaxInstanceMessageLength, 'x')});

    // A later start does not send what the listener would refuse.
    auto later = claimInstance(address, receiver());
    ASSERT_TRUE(std::holds_alternative<RunningInstance>(later));
    EXPECT_TRUE(
        std::get<RunningInstance>(later).send(std::string(kMaxInstanceMessageLength + 1, 'x')));
}

TEST_F(InstanceSocketTest, EachHomeHasASocketOfItsOwn) {
    const auto other = InstanceAddress::of(address.folder, "/home/pilot/other-data");
    EXPECT_NE(other.socket, address.socket);
    // The same home must give the same socket every time, or a later start would not find the
    // running program.
    EXPECT_EQ(InstanceAddress::of(address.folder, "/home/pilot/data").socket, address.socket);
    const auto first = listen(address);
    const auto second = listen(other);
    ASSERT_TRUE(first && second);
}

TEST_F(InstanceSocketTest, WhenTheListenerGoesItsSocketGoesAndTheNextStartListens) {
    auto listener = listen(address);
    ASSERT_TRUE(listener);
    // Destroying the listener removes the socket file and frees the address for the next claim.
    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(address.socket));
    EXPECT_TRUE(listen(address));
}

TEST_F(InstanceSocketTest, ASocketLeftBehindByACrashIsReplaced) {
    std::filesystem::create_directory(address.folder);
    // Set explicitly because create_directory() obeys the umask, and a folder open to others would
    // be refused before the old socket mattered.
    std::filesystem::permissions(address.folder, std::filesystem::perms::owner_all);
    {
        // Bound and closed without being removed, as a program that crashed leaves it.
        const int crashed = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        // The structure is zeroed and the last byte is left alone, so the name always ends in a
        // zero.
        std::strncpy(name.sun_path, address.socket.c_str(), sizeof name.sun_path - 1);
        ASSERT_EQ(::bind(crashed, reinterpret_cast<const sockaddr*>(&name), sizeof name), 0);
        ::close(crashed);
    }
    const auto listener = listen(address);
    ASSERT_TRUE(listener);
    kxtest::SocketClient client(address.socket);
    // The answer shows that the path now leads to the new listener and not to the dead socket.
    EXPECT_EQ(client.send("kskestrix:"), 'Y');
    EXPECT_TRUE(receivedCount(1));
}

TEST_F(InstanceSocketTest, AFolderThatIsNotTheUsersAloneIsRefused) {
    using std::filesystem::perms;
    std::filesystem::create_directory(runtime / "shared");
    // Comes to mode 0751: the group may list and enter, others may enter.
    std::filesystem::permissions(runtime / "shared", perms::owner_all | perms::group_read |
                                                         perms::group_exec | perms::others_exec);
    std::filesystem::create_directory(runtime / "private");
    std::filesystem::permissions(runtime / "private", perms::owner_all);
    // The target has mode 0700 and would pass, so the link itself is the only ground for refusal.
    std::filesystem::create_directory_symlink(runtime / "private", runtime / "link");
    std::ofstream(runtime / "file") << "not a folder";
    // The missing parent shows that a claim creates the last folder but none above it. The 120
    // letters alone exceed the 108 bytes that Linux allows for a socket path.
    const struct {
        const char* name;
        std::filesystem::path folder;
    } cases[] = {
        {"others may enter", runtime / "shared"},
        {"a link to a folder", runtime / "link"},
        {"a file", runtime / "file"},
        {"no such parent", runtime / "missing" / "kestrix"},
        {"too long a name for a socket", runtime / std::string(120, 'f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = InstanceAddress::of(c.folder, "/home/pilot/data");
        const auto claim = claimInstance(at, receiver());
        ASSERT_TRUE(std::holds_alternative<Error>(claim));
        EXPECT_EQ(std::get<Error>(claim).domain, kInstanceErrorDomain);
        EXPECT_FALSE(std::filesystem::exists(at.socket));
    }
}

TEST(InstanceFolder, IsInTheRuntimeFolderOrElseTheUsersOwnTemporaryOne) {
    // The user number in the name keeps users apart in a temporary folder that they share.
    const auto fallback =
        std::filesystem::temp_directory_path() / ("kestrix-" + std::to_string(::geteuid()));
    // An empty value and a relative path are treated like an unset variable.
    const struct {
        std::optional<std::string> runtime;
        std::filesystem::path folder;
    } cases[] = {
        {"/run/user/1000", "/run/user/1000/kestrix"},
        {std::nullopt, fallback},
        {"", fallback},
        {"run/user/1000", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime.value_or("unset"));
        LogCapture log;
        // The lookup is passed in, so the test need not change the environment of the process.
        const auto folder = instanceFolder("kestrix", [&](const char* name) {
            return std::string_view(name) == "XDG_RUNTIME_DIR" ? c.runtime : std::nullopt;
        });
        EXPECT_EQ(folder, c.folder);
        // Compares two truth values: the message must appear when the fallback is used and must be
        // absent otherwise.
        EXPECT_EQ(log.contains("XDG_RUNTIME_DIR is not set"), c.folder == fallback);
    }
}

}  // namespace
}  // namespace platform

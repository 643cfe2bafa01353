#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace kxtest {

// A connection to a Unix socket of its own, as any process of the user's could make one.
class SocketClient {
public:
    explicit SocketClient(const std::filesystem::path& socket)
        : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~SocketClient() { ::close(fd_); }
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool connected() const { return connected_; }

    // Sends the bytes, ends its side and reads the one-byte answer ('\0' for none).
    char send(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t count =
                ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) return '\0';
            sent += static_cast<size_t>(count);
        }
        ::shutdown(fd_, SHUT_WR);
        char answer = '\0';
        return ::recv(fd_, &answer, 1, 0) == 1 ? answer : '\0';
    }

private:
    int fd_;
    bool connected_ = false;
};

}  // namespace kxtest

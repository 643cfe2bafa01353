#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kxtest {

// The certificate the loopback server offers over TLS (made for these tests: 127.0.0.1 and
// localhost, self-signed, valid from 2020 to 2120), for clients to trust.
inline constexpr const char* kLoopbackCertificate = KX_NET_FIXTURES "/loopback-cert.pem";

// A small HTTP server on 127.0.0.1 for the network tests, serving on its own threads, over plain
// HTTP or over TLS with kLoopbackCertificate. Tests add their routes through routes() before
// they send. It records every request as it arrives, and "/held" keeps its reply back until
// release() (or until the server stops), so a test can act while a request is in flight.
class LoopbackServer {
public:
    enum class Scheme { http, https };

    struct Received {
        std::string method;
        std::string target;  // path and query, as sent
        httplib::Headers headers;
        std::string body;
    };

    explicit LoopbackServer(Scheme scheme = Scheme::http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& routes() { return *server_; }
    std::string baseAddress() const {
        return (scheme_ == Scheme::https ? "https" : "http") + std::string("://127.0.0.1:") +
               std::to_string(port_);
    }

    std::vector<Received> received() const;
    std::size_t receivedCount() const;
    // Lets "/held" answer, with {"held":true}.
    void release();

private:
    const Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::vector<Received> received_;
};

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int closedPort();

}  // namespace kxtest

/*
 * Runs an httplib server on a background thread and keeps a copy of the requests it gets. The
 * constructor returns only once the accept loop runs, and the destructor frees held replies before
 * it stops and joins. One mutex guards both the records and the release flag, because handlers run
 * on server threads while tests read from their own.
 */
#include "tests/net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kxtest {

LoopbackServer::LoopbackServer(Scheme scheme)
    : scheme_(scheme),
      server_(scheme == Scheme::https
                  ? std::make_unique<httplib::SSLServer>(kLoopbackCertificate,
                                                         KX_NET_FIXTURES "/loopback-key.pem")
                  : std::make_unique<httplib::Server>()) {
    // Runs before route matching, so a request that ends in 404 is recorded too. Unhandled passes
    // it on to the routes.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex_);
        received_.push_back({request.method, request.target, request.headers, request.body});
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->Get("/held", [this](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return releasing_; });
        response.set_content(R"({"held":true})", "application/json");
    });
    // Bound before the thread starts, so port_ is set before anyone reads it.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // A handler still waiting in "/held" would keep the join below from returning.
    release();
    server_->stop();
    thread_.join();
}

std::vector<LoopbackServer::Received> LoopbackServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t LoopbackServer::receivedCount() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(mutex_);
        releasing_ = true;
    }
    released_.notify_all();
}

int closedPort() {
    const int socketHandle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed sin_port asks the system to pick a free port; getsockname then tells which.
    bind(socketHandle, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
    close(socketHandle);
    return ntohs(address.sin_port);
}

}  // namespace kxtest

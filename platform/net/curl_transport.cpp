#include "platform/net/curl_transport.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/background_work.h"
#include "platform/foundation/dispatch.h"
#include "platform/net/net_error.h"

namespace platform {
namespace {

constexpr long kMaxRedirects = 5;
constexpr int kIdlePollMilliseconds = 1000;
constexpr const char* kAllowedProtocols = "http,https";

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using SteadyClock = std::chrono::steady_clock;

long timeoutMilliseconds(const HttpRequest& request) {
    const double seconds = std::clamp(request.effectiveTimeoutInterval(), 0.001, 1.0e7);
    return std::lround(seconds * 1000.0);
}

bool isScheme(const char* scheme, std::string_view wanted) {
    if (!scheme || std::strlen(scheme) != wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(scheme[i])) != wanted[i]) return false;
    return true;
}

bool resolves(const std::string& host) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
    freeaddrinfo(found);
    return true;
}

}  // namespace

// One request's transfer. The caller's side may cancel it from any thread; everything else about
// it is touched on the network thread only.
class CurlTransport::Transfer final : public HttpTransfer,
                                      public std::enable_shared_from_this<Transfer> {
public:
    Transfer(const HttpRequest& request, Completion completion, std::weak_ptr<Shared> shared)
        : request_(request), completion_(std::move(completion)), shared_(std::move(shared)) {}
    ~Transfer() override { release(); }

    void cancel() override;
    bool isCancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }
    // Calls the completion unless the transfer has been cancelled.
    void complete(HttpResult result);
    // Lets go of the completion without calling it (and of whatever it holds).
    void discard();

    // Makes the easy handle for the request; an error when the request cannot be carried.
    std::optional<Error> configure(std::size_t maxBodyBytes,
                                   const std::filesystem::path& certificateAuthorities);
    // What the finished transfer amounts to, given curl's result code; takes the body.
    HttpResult outcome(CURLcode code);
    void release();
    CURL* easy() const { return easy_; }

    // When the transfer will have waited too long for the next byte; nothing before it has a
    // connection.
    std::optional<SteadyClock::time_point> idleDeadline() const;
    Error idleTimeout() const;

private:
    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int connected(void* self, char* primaryIp, char* localIp, int primaryPort,
                         int localPort);
    void noteActivity() { lastActivity_ = SteadyClock::now(); }
    Error failure(CURLcode code) const;

    const HttpRequest request_;
    mutable std::mutex mutex_;
    Completion completion_;   // guarded by mutex_
    bool cancelled_ = false;  // guarded by mutex_
    const std::weak_ptr<Shared> shared_;

    CURL* easy_ = nullptr;
    curl_slist* headerLines_ = nullptr;
    std::size_t maxBodyBytes_ = 0;
    std::string body_;
    bool bodyTooLarge_ = false;
    std::optional<SteadyClock::time_point> lastActivity_;  // from the first connection on
    bool onHttps_ = false;                                 // the latest connection is HTTPS
    bool redirectRefused_ = false;
    char errorText_[CURL_ERROR_SIZE] = {};
};

// What the transport's callers and its network thread share: the command queue and the multi
// handle (which other threads only wake). The transfers' part is network-thread state.
struct CurlTransport::Shared {
    struct Command {
        enum class Kind { add, cancel } kind;
        std::shared_ptr<Transfer> transfer;
    };

    Shared(std::size_t bodyCap, std::filesystem::path authorities)
        : multi(curl_multi_init()),
          maxBodyBytes(bodyCap),
          certificateAuthorities(std::move(authorities)) {}
    ~Shared() { curl_multi_cleanup(multi); }

    void post(Command command) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        curl_multi_wakeup(multi);
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
    }

    // The network thread's loop.
    void serve();
    void add(const std::shared_ptr<Transfer>& transfer);
    void abort(const std::shared_ptr<Transfer>& transfer);
    void deliverFinished();
    // Ends the transfers that have waited too long for their next byte; gives the time until
    // the next one will have, in milliseconds, capped at kIdlePollMilliseconds.
    int endIdleTransfers();
    // Ends a transfer taken on: with a result its completion runs, without one it is dropped.
    void end(Transfer& transfer, std::optional<HttpResult> result);

    std::mutex mutex;
    std::deque<Command> commands;  // guarded by mutex
    bool stopping = false;         // guarded by mutex
    CURLM* const multi;
    const std::size_t maxBodyBytes;
    const std::filesystem::path certificateAuthorities;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active;  // network thread only
};

void CurlTransport::Transfer::cancel() {
    Completion dropped;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        dropped = std::move(completion_);
    }
    if (auto shared = shared_.lock())
        shared->post({Shared::Command::Kind::cancel, shared_from_this()});
}

void CurlTransport::Transfer::complete(HttpResult result) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        completion = std::move(completion_);
    }
    if (completion) completion(std::move(result));
}

void CurlTransport::Transfer::discard() {
    Completion dropped;
    std::lock_guard lock(mutex_);
    dropped = std::move(completion_);
}

std::optional<Error> CurlTransport::Transfer::configure(
    std::size_t maxBodyBytes, const std::filesystem::path& certificateAuthorities) {
    const bool isGet = request_.method() == "GET";
    const bool isPost = request_.method() == "POST";
    if (!isGet && !isPost) {
        return netError(NetErrorCode::transferFailed,
                        "Unsupported request method " + request_.method());
    }
    if (isGet && !request_.body().empty()) {
        return netError(NetErrorCode::transferFailed, "A GET request carries no body");
    }
    easy_ = curl_easy_init();
    if (!easy_) return netError(NetErrorCode::transferFailed, "Could not start a transfer");
    maxBodyBytes_ = maxBodyBytes;

    for (const auto& [name, value] : request_.headers()) {
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerLines_ = curl_slist_append(headerLines_, line.c_str());
    }
    if (isPost) {
        // Without a type of its own, curl would label the body as a form.
        if (!request_.headers().value("Content-Type")) {
            headerLines_ = curl_slist_append(headerLines_, "Content-Type:");
        }
        // The body goes out at once, without first waiting for the server's "100 Continue".
        headerLines_ = curl_slist_append(headerLines_, "Expect:");
        // The request, and so its body, lives as long as the transfer.
        const std::string& body = request_.body();
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }

    curl_easy_setopt(easy_, CURLOPT_URL, request_.url().c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerLines_);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!certificateAuthorities.empty())
        curl_easy_setopt(easy_, CURLOPT_CAINFO, certificateAuthorities.c_str());
    // The connection has a limit of its own; after it, the network thread ends a transfer that
    // has waited that long for its next byte (endIdleTransfers).
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds(request_));
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Transfer::connected);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
    // Neither curl nor its name lookups may raise signals (SIGPIPE, SIGALRM) in the program.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::receiveHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::receive);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    return std::nullopt;
}

int CurlTransport::Transfer::connected(void* self, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(self);
    // Called before each request goes out, the first and each redirect's, on its connection.
    const char* scheme = nullptr;
    curl_easy_getinfo(transfer.easy_, CURLINFO_SCHEME, &scheme);
    if (transfer.onHttps_ && isScheme(scheme, "http")) {
        transfer.redirectRefused_ = true;
        return CURL_PREREQFUNC_ABORT;
    }
    transfer.onHttps_ = isScheme(scheme, "https");
    transfer.noteActivity();
    return CURL_PREREQFUNC_OK;
}

std::size_t CurlTransport::Transfer::receiveHeader(char*, std::size_t size, std::size_t count,
                                                   void* self) {
    static_cast<Transfer*>(self)->noteActivity();
    return size * count;
}

std::optional<SteadyClock::time_point> CurlTransport::Transfer::idleDeadline() const {
    if (!lastActivity_) return std::nullopt;
    return *lastActivity_ + std::chrono::milliseconds(timeoutMilliseconds(request_));
}

Error CurlTransport::Transfer::idleTimeout() const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", request_.effectiveTimeoutInterval());
    return netError(NetErrorCode::timedOut,
                    std::string("The request timed out: nothing came for ") + seconds + " seconds");
}

std::size_t CurlTransport::Transfer::receive(char* data, std::size_t size, std::size_t count,
                                             void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    transfer.noteActivity();
    if (bytes > transfer.maxBodyBytes_ - transfer.body_.size()) {
        transfer.bodyTooLarge_ = true;
        return 0;  // anything short of `bytes` makes curl abort the transfer
    }
    transfer.body_.append(data, bytes);
    return bytes;
}

HttpResult CurlTransport::Transfer::outcome(CURLcode code) {
    if (code != CURLE_OK) return failure(code);
    long status = 0;
    const char* contentType = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &contentType);
    return HttpResponse{static_cast<int>(status), contentType ? contentType : "", std::move(body_)};
}

Error CurlTransport::Transfer::failure(CURLcode code) const {
    if (bodyTooLarge_) {
        return netError(NetErrorCode::bodyTooLarge, "The reply's body is larger than " +
                                                        std::to_string(maxBodyBytes_) + " bytes");
    }
    if (redirectRefused_) {
        const char* to = nullptr;
        curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &to);
        return netError(NetErrorCode::redirectRefused,
                        "Refused a redirect from https down to http" +
                            (to ? std::string(": ") + to : std::string()));
    }
    const auto [kind, summary] = [&]() -> std::pair<NetErrorCode, std::string> {
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                return {NetErrorCode::timedOut, "The request timed out"};
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
                return {NetErrorCode::cannotFindHost,
                        "A server with the specified host name could not be found"};
            case CURLE_COULDNT_CONNECT:
                return {NetErrorCode::cannotConnect, "Could not connect to the server"};
            default:
                return {NetErrorCode::transferFailed, curl_easy_strerror(code)};
        }
    }();
    // curl's own text names the particulars: the host, the port, the time taken.
    return netError(kind, errorText_[0] ? summary + ": " + errorText_ : summary);
}

void CurlTransport::Transfer::release() {
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(headerLines_);
    easy_ = nullptr;
    headerLines_ = nullptr;
}

void CurlTransport::Shared::serve() {
    for (;;) {
        std::deque<Command> pending;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            pending.swap(commands);
            stop = stopping;
        }
        for (auto& command : pending) {
            if (stop) {
                if (command.kind == Command::Kind::add) end(*command.transfer, std::nullopt);
            } else if (command.kind == Command::Kind::add) {
                add(command.transfer);
            } else {
                abort(command.transfer);
            }
        }
        if (stop) break;
        int running = 0;
        curl_multi_perform(multi, &running);
        deliverFinished();
        curl_multi_poll(multi, nullptr, 0, endIdleTransfers(), nullptr);
    }
    for (auto& [easy, transfer] : active) {
        curl_multi_remove_handle(multi, easy);
        end(*transfer, std::nullopt);
    }
    active.clear();
}

void CurlTransport::Shared::add(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->isCancelled()) {
        BackgroundWork::end();
        return;
    }
    if (auto error = transfer->configure(maxBodyBytes, certificateAuthorities)) {
        end(*transfer, HttpResult(std::move(*error)));
        return;
    }
    curl_multi_add_handle(multi, transfer->easy());
    active.emplace(transfer->easy(), transfer);
}

void CurlTransport::Shared::abort(const std::shared_ptr<Transfer>& transfer) {
    const auto found = active.find(transfer->easy());
    if (found == active.end()) return;  // it finished, or never began
    curl_multi_remove_handle(multi, found->first);
    active.erase(found);
    end(*transfer, std::nullopt);
}

void CurlTransport::Shared::deliverFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* const easy = message->easy_handle;
        const CURLcode code = message->data.result;  // read before the handle is removed
        auto node = active.extract(easy);
        if (node.empty()) continue;
        curl_multi_remove_handle(multi, easy);
        Transfer& transfer = *node.mapped();
        HttpResult result = transfer.outcome(code);
        end(transfer, std::move(result));
    }
}

int CurlTransport::Shared::endIdleTransfers() {
    const auto now = SteadyClock::now();
    auto wait = std::chrono::milliseconds(kIdlePollMilliseconds);
    std::vector<std::shared_ptr<Transfer>> idle;
    for (const auto& [easy, transfer] : active) {
        const auto deadline = transfer->idleDeadline();
        if (!deadline) continue;
        if (*deadline <= now) {
            idle.push_back(transfer);
        } else {
            // Rounded up, so that the poll does not wake just before the deadline.
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
        }
    }
    for (const auto& transfer : idle) {
        curl_multi_remove_handle(multi, transfer->easy());
        active.erase(transfer->easy());
        end(*transfer, HttpResult(transfer->idleTimeout()));
    }
    return static_cast<int>(wait.count());
}

void CurlTransport::Shared::end(Transfer& transfer, std::optional<HttpResult> result) {
    transfer.release();
    if (result) {
        transfer.complete(std::move(*result));
    } else {
        transfer.discard();
    }
    // Last, so that whatever the completion queued is already counted.
    BackgroundWork::end();
}

CurlTransport::CurlTransport(std::size_t maxBodyBytes,
                             std::filesystem::path certificateAuthorities) {
    initialiseCurl();
    shared_ = std::make_shared<Shared>(maxBodyBytes, std::move(certificateAuthorities));
    thread_ = std::thread([shared = shared_] { shared->serve(); });
}

CurlTransport::~CurlTransport() {
    shared_->stop();
    // The last owner may be a completion running on the network thread itself; that thread ends
    // by itself once the completion returns, and keeps the shared state alive until then.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

std::shared_ptr<HttpTransfer> CurlTransport::start(const HttpRequest& request,
                                                   Completion completion) {
    auto transfer = std::make_shared<Transfer>(request, std::move(completion), shared_);
    BackgroundWork::begin();
    shared_->post({Shared::Command::Kind::add, transfer});
    return transfer;
}

void CurlTransport::checkReachability(const std::string& host, ReachabilityCompletion completion) {
    DispatchQueue::global()->async([host, completion = std::move(completion)] {
        completion(resolves(host) ? NetworkReachabilityStatus::reachable
                                  : NetworkReachabilityStatus::notReachable);
    });
}

}  // namespace platform

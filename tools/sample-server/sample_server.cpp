/*
 * Runs an HTTP server on loopback that answers the live-data protocol from synthetic traffic, and
 * serves the HTML pages, crash reports and the social network's routes. The constructor registers
 * the routes, start() binds the port and runs the library's listener on a thread, and stop() ends
 * both. Requests are recorded before routing; a data handler then takes its endpoint's faults,
 * waits out their delay, renders a body and sends it through sendJson and sendBody. Handlers run
 * on the library's threads and share the Impl, whose stop mutex and signal let stop() interrupt a
 * delay.
 */
#include "tools/sample-server/sample_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/log.h"
#include "tools/sample-server/gzip.h"
#include "tools/sample-server/pages.h"
#include "tools/sample-server/replies.h"

namespace sample {

namespace {

constexpr char kHost[] = "127.0.0.1";
constexpr char kPlanesPath[] = "/APPAPI/planeUpdateFAA.php";
constexpr char kTimeSyncPath[] = "/APPAPI/timesync.php";
constexpr char kFlightPathPath[] = "/APPAPI/planeFlightPath.php";
constexpr char kCrashReportPath[] = "/crash-reports";
constexpr char kJsonType[] = "application/json";
constexpr char kHtmlType[] = "text/html; charset=utf-8";
constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
// Idle connections are held this long; stopping waits for them, so it is short.
constexpr time_t kKeepAliveSeconds = 1;

// The query is split from the raw target rather than taken from the library's parameters, which
// are already decoded, so tests see the client's own encoding.
RecordedRequest recordOf(const httplib::Request& request) {
    RecordedRequest record{.method = request.method,
                           .target = request.target,
                           .path = request.path,
                           .query = splitQuery(request.target),
                           .headers = {}};
    for (const auto& [name, value] : request.headers)
        record.headers.emplace_back(name, value);
    return record;
}

// Sends `body` whole, gzipped when the request offers gzip. The body goes out through a sized
// content provider: the HTTP library compresses plain bodies on its own and would pick brotli
// when a client offers it, which this server never sends.
void sendBody(const httplib::Request& request, httplib::Response& response, int status,
              const std::string& contentType, std::string body) {
    response.status = status;
    // Set on plain replies too, so that a cache keeps the gzipped and the plain form apart.
    response.set_header("Vary", "Accept-Encoding");
    if (acceptsGzip(request.get_header_value("Accept-Encoding"))) {
        // When compression gives nothing, the body goes out plain and without a Content-Encoding
        // header.
        if (std::optional<std::string> packed = gzipCompress(body)) {
            body = std::move(*packed);
            response.set_header("Content-Encoding", "gzip");
        }
    }
    if (body.empty()) {
        // An empty body is never compressed, and a provider of length 0 would not be sized.
        response.set_content(body, contentType);
        return;
    }
    // The library calls the provider after the handler has returned, so the lambda has to own the
    // body. The shared pointer also keeps the lambda copyable without copying the text, as
    // std::function requires.
    auto shared = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(shared->size(), contentType,
                                  [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sink.write(shared->data() + offset, length);
                                  });
}

// Takes no faults, so a refused request gets status 400 even when the endpoint is set to answer
// with another status.
void reject(const httplib::Request& request, httplib::Response& response,
            const std::string& reason) {
    sendBody(request, response, kBadRequest, "text/plain", reason + "\n");
}

// The number must fill the whole text: "12" is accepted, while "", "12x", " 12", "+12" and a value
// beyond 64 bits give nothing.
std::optional<int64_t> wholeNumber(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

double systemClock() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

// All that the server owns, at a fixed address behind the unique_ptr: the route handlers and the
// listener thread keep pointers and references to it.
struct SampleServer::Impl {
    // Traffic is built from the options member, not from the parameter that was moved away, so
    // options must stay declared before traffic. An empty clock is replaced here, so handlers can
    // call it without a check.
    explicit Impl(ServerOptions serverOptions)
        : options(std::move(serverOptions)), traffic(options.aircraft, options.seed) {
        if (!options.clock) options.clock = systemClock;
    }

    void configure();
    void servePlanes(const httplib::Request& request, httplib::Response& response);
    void serveTimeSync(const httplib::Request& request, httplib::Response& response);
    void serveFlightPath(const httplib::Request& request, httplib::Response& response);
    void servePages();
    void acceptCrashReport(const httplib::Request& request, httplib::Response& response);
    Faults faultsAfterDelay(Endpoint endpoint);
    void sendJson(const httplib::Request& request, httplib::Response& response,
                  const Faults& faults, std::string body);

    ServerOptions options;
    // Const because handlers on several threads read it without taking a lock here.
    const Traffic traffic;
    FaultSettings faultSettings;
    RequestLog requestLog;
    SocialStandIn social;
    // Declared after the state that its handlers use, so it is destroyed before that state.
    httplib::Server http;
    std::thread listener;
    // Set by the listener thread and read by the loop in start().
    std::atomic<bool> listenerEnded{false};
    // Stays true even after a failed start, so a server object gets one attempt.
    bool started = false;
    // Written in start() before the listener thread exists, so the handlers see the final value.
    int port = 0;

    // Guards stopping, and goes with stopSignal to wake handlers that sit in a delay.
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
};

void SampleServer::Impl::configure() {
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    // The library's default also sets SO_REUSEPORT, which would let a second server share a
    // port in use instead of failing to start.
    http.set_socket_options([](socket_t socket) {
        const int on = 1;
        // SO_REUSEADDR lets a restarted server take its port again while old connections are still
        // in TIME_WAIT.
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    });
    // Runs before the library looks for a route, so requests that end in 404 are recorded as well,
    // and a delayed request is in the log before its delay begins.
    http.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            requestLog.record(recordOf(request));
            // The library reads a POST without Content-Length until the connection closes, though
            // such a request has no body (RFC 9112, 6.3); answer it before the library waits.
            if (request.method == "POST" && request.path == kPlanesPath &&
                !request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) {
                // Handled ends the processing here, so the route registered below does not answer
                // the same request a second time.
                servePlanes(request, response);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    http.Post(kPlanesPath, [this](const httplib::Request& request, httplib::Response& response) {
        servePlanes(request, response);
    });
    http.Get(kTimeSyncPath, [this](const httplib::Request& request, httplib::Response& response) {
        serveTimeSync(request, response);
    });
    http.Get(kFlightPathPath, [this](const httplib::Request& request, httplib::Response& response) {
        serveFlightPath(request, response);
    });
    servePages();
    social.serveOn(http);
    http.Post(kCrashReportPath,
              [this](const httplib::Request& request, httplib::Response& response) {
                  acceptCrashReport(request, response);
              });
    if (options.logRequests) {
        http.set_logger([](const httplib::Request& request, const httplib::Response& response) {
            platform::log("sample server: " + request.method + " " + request.target + " -> " +
                          std::to_string(response.status) + ", " +
                          response.get_header_value("Content-Length") + " bytes");
        });
    }
}

// Returns the settings as they were when the request came in; a change made during the delay
// counts from the next request on.
Faults SampleServer::Impl::faultsAfterDelay(Endpoint endpoint) {
    const Faults now = faultSettings.of(endpoint);
    if (now.delay.count() > 0) {
        std::unique_lock lock(stopMutex);
        // Waits on the signal instead of sleeping, so stop() ends the delay early. The predicate
        // also covers a stop that came before the wait, and spurious wake-ups.
        stopSignal.wait_for(lock, now.delay, [this] { return stopping; });
    }
    return now;
}

// The status and content type of the faults replace 200 and JSON when set. Text faults are applied
// before sendBody compresses, so the client meets them after unpacking.
void SampleServer::Impl::sendJson(const httplib::Request& request, httplib::Response& response,
                                  const Faults& faults, std::string body) {
    sendBody(request, response, faults.status.value_or(kOk), faults.contentType.value_or(kJsonType),
             spoilText(faults.body, std::move(body)));
}

void SampleServer::Impl::servePlanes(const httplib::Request& request, httplib::Response& response) {
    const Faults faults = faultsAfterDelay(Endpoint::Planes);
    // The defaults stand for absent or unknown parameters: ICAO routes, no bounds, and
    // radar-sourced aircraft included unless FAA is exactly "0".
    PlanesQuery query;
    if (request.get_param_value("routetype") == "IATA") query.routeCodes = RouteCodes::Iata;
    if (request.get_param_value("FAA") == "0") query.includeRadarSourced = false;
    if (request.has_param("bounds")) {
        query.bounds = parseBounds(request.get_param_value("bounds"));
        // Bounds that are present but do not parse are refused, since leaving them empty would
        // send every aircraft.
        if (!query.bounds) return reject(request, response, "malformed bounds");
    }
    sendJson(request, response, faults,
             renderPlanesReply(traffic, options.clock(), query, faults.body));
}

void SampleServer::Impl::serveTimeSync(const httplib::Request& request,
                                       httplib::Response& response) {
    const Faults faults = faultsAfterDelay(Endpoint::TimeSync);
    sendJson(request, response, faults, renderServerTimeReply(options.clock(), faults.body));
}

void SampleServer::Impl::serveFlightPath(const httplib::Request& request,
                                         httplib::Response& response) {
    const Faults faults = faultsAfterDelay(Endpoint::FlightPath);
    double until = options.clock();
    if (request.has_param("tmestamp")) {
        const std::optional<int64_t> stamp = wholeNumber(request.get_param_value("tmestamp"));
        if (!stamp) return reject(request, response, "malformed tmestamp");
        // The track ends at the earlier of the two times: with the clock at 1000, a stamp of 900
        // ends it at 900 and a stamp of 2000 at 1000.
        until = std::min(until, static_cast<double>(*stamp));
    }
    std::vector<TrackPoint> track;
    // An address that is not in the traffic leaves the track empty, and the reply is still a
    // normal one with an empty path.
    if (const auto index = traffic.indexOf(request.get_param_value("adshex"))) {
        track = traffic.trackUntil(*index, until);
    }
    sendJson(request, response, faults, renderPathReply(track, faults.body));
}

void SampleServer::Impl::servePages() {
    // Turns a function that renders a page into a route handler. The renderer is moved into the
    // handler, because the handler outlives this method.
    const auto html = [](std::function<std::string(const httplib::Request&)> render) {
        return [render = std::move(render)](const httplib::Request& request,
                                            httplib::Response& response) {
            sendBody(request, response, kOk, kHtmlType, render(request));
        };
    };
    http.Get("/", html([](const httplib::Request&) { return renderSiteIndex(); }));
    // The pattern admits a single file name without a slash and captures it for the lookup below.
    http.Get(std::string(kHelpFolder) + "([A-Za-z0-9_.-]+)", [](const httplib::Request& request,
                                                                httplib::Response& response) {
        const auto page = renderHelpPage(request.matches[1].str(), request.get_param_value("lang"));
        if (!page) return sendBody(request, response, kNotFound, kHtmlType, "");
        sendBody(request, response, kOk, kHtmlType, *page);
    });
    http.Get(std::string(kMessagePagePath), html([this](const httplib::Request&) {
                 // The server's own address is put together on each request, because the port is
                 // not yet known when the routes are registered.
                 const std::string& address = options.message.address;
                 return renderMessagePage(options.message.number,
                                          address.empty() ? "http://" + std::string(kHost) + ":" +
                                                                std::to_string(port) +
                                                                std::string(kSampleMessagePath)
                                                          : address);
             }));
    http.Get(std::string(kSampleMessagePath),
             html([](const httplib::Request&) { return renderSampleMessage(); }));
}

void SampleServer::Impl::acceptCrashReport(const httplib::Request& request,
                                           httplib::Response& response) {
    const platform::JsonParseResult report = platform::parseJson(request.get_param_value("report"));
    // The identifier only has to be present, but the report must parse to a JSON object before its
    // members are read below.
    if (!request.has_param("identifier") || !report.ok() || !report.value.isObject()) {
        return reject(request, response, "a crash report needs an identifier and a report");
    }
    // Always logged, quiet or not: an arriving report is what a demo of the crash path shows.
    platform::log("sample server: crash report " + report.value["signalName"].stringValue() +
                  " in " + report.value["program"].stringValue() + " " +
                  report.value["version"].stringValue() + " from " +
                  request.get_param_value("identifier"));
    sendBody(request, response, kOk, "text/plain", "thanks\n");
}

SampleServer::SampleServer(ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->configure();
}

SampleServer::~SampleServer() {
    stop();
}

// Binds on the caller's thread, so a port in use is reported as the return value, and returns only
// once the server is running or has failed.
std::optional<std::string> SampleServer::start() {
    Impl& s = *impl_;
    if (s.started) return "the sample server was started before";
    s.started = true;
    // With port 0 the system picks the port and the library returns it; both branches leave -1 on
    // failure.
    if (s.options.port == 0) {
        s.port = s.http.bind_to_any_port(kHost);
    } else {
        s.port = s.http.bind_to_port(kHost, s.options.port) ? s.options.port : -1;
    }
    if (s.port < 0) {
        return "cannot listen on " + std::string(kHost) + ":" + std::to_string(s.options.port) +
               " (in use, or not allowed)";
    }
    s.listener = std::thread([&s] {
        s.http.listen_after_bind();
        s.listenerEnded = true;
    });
    // stop() is lost on a server that has not begun listening, so wait until it has.
    while (!s.http.is_running() && !s.listenerEnded)
        std::this_thread::yield();
    // The loop above also ends when the listener gave up at once, which would otherwise keep it
    // spinning. The thread is joined here so that stop() finds nothing left to do.
    if (!s.http.is_running()) {
        s.listener.join();
        return "the sample server stopped as it started";
    }
    return std::nullopt;
}

void SampleServer::stop() {
    Impl& s = *impl_;
    // Not joinable means never started, failed to start, or already stopped.
    if (!s.listener.joinable()) return;
    {
        // Changing the flag under the mutex keeps a handler from testing it, missing the signal
        // and then sleeping through its whole delay.
        const std::lock_guard lock(s.stopMutex);
        s.stopping = true;
    }
    s.stopSignal.notify_all();
    // Comes after the wake-up, since the listener ends only when its handlers are done, and a
    // handler in a long delay would hold up the join.
    s.http.stop();
    s.listener.join();
}

// Gives 0 before start() and -1 after a failed bind.
int SampleServer::port() const {
    return impl_->port;
}

std::string SampleServer::baseAddress() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(impl_->port);
}

// This reference and those of the next three methods point into the Impl and are valid only as
// long as the server object.
const Traffic& SampleServer::traffic() const {
    return impl_->traffic;
}

FaultSettings& SampleServer::faults() {
    return impl_->faultSettings;
}

RequestLog& SampleServer::requests() {
    return impl_->requestLog;
}

SocialStandIn& SampleServer::social() {
    return impl_->social;
}

}  // namespace sample

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/sample-server/faults.h"
#include "tools/sample-server/request_log.h"
#include "tools/sample-server/social_stand_in.h"
#include "tools/sample-server/traffic.h"

namespace sample {

// The server's clock: seconds since 1970, with a fraction. Called from the serving threads.
using Clock = std::function<double()>;

// The system's real-time clock.
double systemClock();

// The message that the maker's message page announces.
struct MessageOptions {
    int number = 1;
    std::string address{};  // the server's own sample message when empty
};

struct ServerOptions {
    int port = 0;  // 0 lets the system choose a free port
    int aircraft = 5000;
    uint64_t seed = 1;
    Clock clock{};             // the real clock when empty
    bool logRequests = false;  // one log line per reply
    MessageOptions message{};
};

// The data server's protocol on loopback, with the synthetic traffic of one seed:
//   POST /APPAPI/planeUpdateFAA.php?routetype=..&FAA=..&ts=..      every aircraft
//   POST /APPAPI/planeUpdateFAA.php?routetype=..&bounds=n,s,e,w&FAA=..  the aircraft inside
//   GET  /APPAPI/timesync.php                                       the server clock
//   GET  /APPAPI/planeFlightPath.php?adshex=..[&tmestamp=..]        one aircraft's track
//   POST /crash-reports?identifier=..&report=..                    a crash report, logged
// and the pages of the help and of the maker's web site, as HTML (pages.h):
//   GET  /APPAPI/help/helpnav.asp?lang=.., and the help pages it links to
//   GET  /appmsg/RU3RideVod.asp                                     the message page
//   GET  /appmsg/news.html                                          the sample message
//   GET  /                                                          the site's index
// and the social network's login, token exchange and photo upload (social_stand_in.h).
// Replies are gzipped when the request offers gzip (never any other coding). It serves on
// threads of its own; faults and the request record may be used from any thread.
class SampleServer {
public:
    explicit SampleServer(ServerOptions options);
    ~SampleServer();  // stops
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    // Listens on 127.0.0.1 and starts serving. Gives the reason when it cannot listen.
    [[nodiscard]] std::optional<std::string> start();
    // Stops listening, cuts delays short and waits for the serving threads; a reply still being
    // sent reaches its client cut off. Does nothing when not started or already stopped.
    void stop();

    int port() const;
    std::string baseAddress() const;  // "http://127.0.0.1:PORT"

    const Traffic& traffic() const;
    FaultSettings& faults();
    RequestLog& requests();
    SocialStandIn& social();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sample

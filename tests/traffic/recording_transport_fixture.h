#pragma once

#include <memory>
#include <string>

#include "platform/net/recording_transport.h"
#include "tests/support/loop_driver.h"
#include "traffic/data_server.h"

namespace kxtest {

// Installs a recording transport and a data server address for one test, on a driven main loop.
class RecordedServer {
public:
    static constexpr const char* kBase = "http://data.example:8080";

    RecordedServer() {
        platform::setHttpTransport(transport);
        setDataServerBaseAddress(kBase);
    }
    ~RecordedServer() {
        platform::setHttpTransport(nullptr);
        setDataServerBaseAddress(kDefaultDataServerBaseAddress);
    }
    RecordedServer(const RecordedServer&) = delete;
    RecordedServer& operator=(const RecordedServer&) = delete;

    // Requests start on the pool, so each look at them drains the queues first.
    size_t count() {
        driver.runUntilIdle();
        return transport->requestCount();
    }
    // The path and query of the request sent `index`-th.
    std::string sent(size_t index) {
        driver.runUntilIdle();
        return transport->request(index).url().substr(std::string(kBase).size());
    }
    void answer(size_t index, const std::string& json) {
        driver.runUntilIdle();
        transport->respondWithJson(index, json);
        driver.runUntilIdle();
    }
    void answer(size_t index, int status, const std::string& contentType, const std::string& body) {
        driver.runUntilIdle();
        transport->respond(index, status, contentType, body);
        driver.runUntilIdle();
    }

    LoopDriver driver;
    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
};

}  // namespace kxtest

// kestrix-sample-server: the data server's protocol on loopback, for the demo and for tests.
// Prints its base address as the first line on stdout, then serves until SIGINT or SIGTERM.

#include <csignal>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/sample-server/command_line.h"
#include "tools/sample-server/sample_server.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = sample::parseCommandLine(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "kestrix-sample-server: " << *error << "\n" << sample::usage();
        return 2;
    }
    const auto& options = std::get<sample::ProgramOptions>(parsed);
    if (options.help) {
        std::cout << sample::usage();
        return 0;
    }

    // Blocked before any thread starts, so every thread inherits the mask and the signals wait
    // for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sample::SampleServer server(options.server);
    if (options.faultEndpoint) {
        server.faults().set(*options.faultEndpoint, options.faults);
    } else {
        server.faults().setAll(options.faults);
    }
    if (const auto error = server.start()) {
        std::cerr << "kestrix-sample-server: " << *error << "\n";
        return 1;
    }
    std::cout << server.baseAddress() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}

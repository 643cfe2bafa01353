// Runs the kestrix-sample-server program itself, as the demo and the integration tests do.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/running_program.h"

namespace {

using kxtest::RunningProgram;

// The sample server with these arguments.
std::vector<std::string> sampleServer(std::vector<std::string> arguments) {
    // RunningProgram expects the program's path in front of its arguments.
    arguments.insert(arguments.begin(), KX_SAMPLE_SERVER_PROGRAM);
    return arguments;
}

TEST(SampleServerProgramTest, PrintsItsAddressThenServesUntilSignalled) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Port 0 leaves the choice of a free port to the system, so the address is known only from
        // the line the program prints.
        RunningProgram program(
            sampleServer({"--port", "0", "--aircraft", "20", "--seed", "4", "--quiet",
                          "--fault-endpoint", "timesync", "--status", "503"}));
        ASSERT_TRUE(program.started());
        const std::string address = program.firstLine();
        ASSERT_TRUE(std::regex_match(address, std::regex(R"(http://127\.0\.0\.1:\d+)"))) << address;

        httplib::Client http(address);
        const auto planes = http.Post("/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0");
        ASSERT_TRUE(planes);
        EXPECT_EQ(planes->status, 200);
        // The fault is limited to timesync, so only this request gets the 503 and the planes
        // request above keeps its 200.
        const auto clock = http.Get("/APPAPI/timesync.php");
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->status, 503);
        http.stop();

        // An exit code of 0 shows that the program caught the signal and ended by itself; killed
        // by it, the code would be -1.
        EXPECT_EQ(program.stopWith(signal).exitCode, 0);
    }
}

TEST(SampleServerProgramTest, RefusesBadOptions) {
    RunningProgram program(sampleServer({"--aircraft", "50001"}));
    ASSERT_TRUE(program.started());
    // Nothing goes to standard output, so the read ends when the program closes it.
    EXPECT_EQ(program.firstLine(), "");
    EXPECT_EQ(program.wait().exitCode, 2);
}

}  // namespace

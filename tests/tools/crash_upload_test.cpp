// The crash reporter's uploads reaching the sample server, as in the demo: a report an earlier
// run left is sent at the next start and arrives.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/log.h"
#include "platform/services/crash_report_writer.h"
#include "platform/services/crash_reporter.h"
#include "tests/support/loop_driver.h"
#include "tests/support/temp_folder.h"
#include "tools/sample-server/sample_server.h"

namespace {

namespace fs = std::filesystem;

// Fills both leading fields of the configuration below, and is then looked for in the request and
// in the server's log line.
constexpr const char* kIdentifier = "0123456789abcdef0123456789abcdef";

class Reporting final : public platform::CrashReporterDelegate {
public:
    std::optional<std::string> userNameForCrashReporter() override { return std::nullopt; }
    std::optional<std::string> userEmailForCrashReporter() override { return std::nullopt; }
    bool shouldUseLiveIdentifier() override { return true; }
};

// Writes a report as the crash handler would have on a segmentation fault.
void writeLeftReport(const fs::path& file) {
    // Made-up code addresses, 0x1000 and 0x1234 above the image base given below.
    const void* frames[] = {reinterpret_cast<const void*>(0x401000),
                            reinterpret_cast<const void*>(0x401234)};
    // The writer fills a buffer of the caller's and returns the length used, so only that many
    // bytes go to the file.
    unsigned char bytes[1024];
    const std::size_t size = platform::writeCrashReport({.signalNumber = 11,
                                                         .programName = "kestrix",
                                                         .programVersion = "1.0",
                                                         .crashTime = 1'750'000'000,
                                                         .processId = 4242,
                                                         .imageBase = 0x400000,
                                                         .frames = frames,
                                                         .frameCount = 2},
                                                        bytes, sizeof bytes);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

TEST(CrashUploadTest, AReportLeftByACrashArrivesAtTheSampleServer) {
    sample::SampleServer server({.aircraft = 10});
    ASSERT_EQ(server.start(), std::nullopt);
    kxtest::LoopDriver driver;
    kxtest::TempFolder folder;
    const fs::path left = folder / "crash-reports" / "earlier-run.crash";
    // The report is on disk before the reporter exists, so that it counts as one from an earlier
    // run.
    writeLeftReport(left);

    // Declared before the reporter, so it is destroyed after it and the pointer passed to
    // configure stays valid.
    Reporting delegate;
    platform::CrashReporter reporter;  // over the network
    reporter.configure({kIdentifier, kIdentifier, server.baseAddress() + "/crash-reports",
                        folder / "crash-reports"},
                       &delegate);
    // Capturing starts before the sending, since a log line is what ends the wait below.
    platform::LogCapture log;
    reporter.sendPendingReports();
    // The checks below need the finished upload, so they wait for the reporter's own success
    // message.
    ASSERT_TRUE(driver.runUntil([&] { return log.contains("Crash reporter: sent"); }, 10.0));

    const auto requests = server.requests().all();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/crash-reports");
    EXPECT_EQ(requests[0].queryValue("identifier"), kIdentifier);
    // Signal number 11 of the written report comes back as SIGSEGV, which shows that the server
    // decoded the report and did not just accept it.
    EXPECT_TRUE(log.contains("sample server: crash report SIGSEGV in kestrix 1.0 from " +
                             std::string(kIdentifier)));
    // The reporter deletes what it has delivered, so the next start does not send it again.
    EXPECT_FALSE(fs::exists(left));
}

TEST(CrashUploadTest, AnUploadWithoutAReportIsRefused) {
    sample::SampleServer server({.aircraft = 10});
    ASSERT_EQ(server.start(), std::nullopt);
    httplib::Client http(server.baseAddress());
    // In turn: no report, no identifier, a report that decodes to the array [1] instead of an
    // object, and one that decodes to a lone opening brace.
    for (const char* target :
         {"/crash-reports?identifier=x", "/crash-reports?report=%7B%7D",
          "/crash-reports?identifier=x&report=%5B1%5D", "/crash-reports?identifier=x&report=%7B"}) {
        SCOPED_TRACE(target);
        const auto reply = http.Post(target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400);
    }
}

}  // namespace

/*
 * Tests the crash reporter from both ends: a forked child dies by a signal and leaves a report,
 * and a reporter in the test process then sends, keeps or sets aside what lies in the folder. Many
 * tests take the bytes of one real report from a child, write them back under names of their own
 * and call sendPendingReports() on a RecordingTransport, answering its requests by index. Another
 * test uploads to a loopback HTTP server instead. Parent and child share the report folder, so a
 * child has to crash while that folder holds no other file. The outcome of a reply is checked
 * after the loop driver has run.
 */
#include "platform/services/crash_reporter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/log.h"
#include "platform/net/recording_transport.h"
#include "platform/services/crash_report.h"
#include "tests/net/loopback_server.h"
#include "tests/support/loop_driver.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Both have the 32 hexadecimal digits that the reporter insists on. One has lower-case letters and
// the other upper-case, so the uploads show that either is accepted and sent unchanged.
constexpr const char* kBetaIdentifier = "0123456789abcdef0123456789abcdef";
constexpr const char* kLiveIdentifier = "FEDCBA9876543210FEDCBA9876543210";

// Answers the reporter from its public fields, so a test can change what the reporter is told
// simply by assigning to them. An empty optional means that there is no such answer.
class ContactDelegate final : public CrashReporterDelegate {
public:
    std::optional<std::string> email = "pilot@example.com";
    std::optional<std::string> userName;
    bool live = true;

    std::optional<std::string> userNameForCrashReporter() override { return userName; }
    std::optional<std::string> userEmailForCrashReporter() override { return email; }
    bool shouldUseLiveIdentifier() override { return live; }
};

// Sorted because directory_iterator gives no particular order, and tests compare whole lists. The
// folder must exist, since the iterator throws otherwise.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

// Whole seconds since 1970, from the clock the crash handler reads (time() may lag behind it).
std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A file that cannot be opened gives an empty string, so comparing the result with text that is
// not empty also proves that the file exists.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CrashReporterTest : public ::testing::Test {
protected:
    kxtest::LoopDriver driver;
    kxtest::TempFolder folder;
    // Initialised from `folder`, so it must stay declared after it. Nothing creates it here: the
    // reporter or writeReport() does.
    const fs::path reports = folder / "crash-reports";
    ContactDelegate delegate;

    // The values go in by position: beta identifier, live identifier, upload address, report
    // folder. An empty address leaves sending unconfigured.
    CrashReporterConfiguration configuration(std::string uploadAddress) const {
        return {kBetaIdentifier, kLiveIdentifier, std::move(uploadAddress), reports};
    }

    // Starts a reporter in a child process, which then dies by `crash`; gives the child's wait
    // status and its report file.
    std::pair<int, fs::path> crashChild(const std::function<void()>& crash) {
        // The child is a copy of the whole test program, so it must end inside this block; running
        // on would execute the remaining tests twice.
        const pid_t child = fork();
        if (child == 0) {
            // With a recording transport and no upload address, the child touches no network.
            CrashReporter reporter(std::make_shared<RecordingTransport>());
            reporter.configure(configuration(""), nullptr);
            reporter.start();
            crash();
            // _exit() skips the exit handlers and the output buffers copied from the parent. The
            // status then shows a normal exit, which WIFSIGNALED tells from a death by signal.
            _exit(0);  // not reached when the crash ends the child as it should
        }
        int status = 0;
        // The folder may be read only after this wait, when the child is dead and can write
        // nothing more.
        waitpid(child, &status, 0);
        const auto files = filesIn(reports);
        // No file, or more than one, gives an empty path, so a caller has to start with a folder
        // free of other files.
        return {status, files.size() == 1 ? files.front() : fs::path()};
    }

    // The bytes of the report that a crashing child leaves, taken out of the report folder.
    std::string childReport() {
        const auto file = crashChild([] { raise(SIGSEGV); }).second;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
        // compile in a function that returns a string.
        EXPECT_FALSE(file.empty()) << "no report";
        std::string bytes = contentsOf(file);
        // Leaves the folder in place but empty, so that later checks see just the files the test
        // writes itself.
        fs::remove(file);
        return bytes;
    }

    void writeReport(const std::string& name, std::string_view bytes) {
        fs::create_directories(reports);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a reporter looks for them.
        std::ofstream(reports / name, std::ios::binary) << bytes;
    }
};

TEST_F(CrashReporterTest, AFatalSignalLeavesAReportAndStillEndsTheProcess) {
    // Each signal is paired with a function that dies by it. abort() stands for the usual source
    // of SIGABRT; the others are raised, which needs no undefined behaviour in the test.
    const std::vector<std::pair<int, std::function<void()>>> crashes = {
        {SIGSEGV, [] { raise(SIGSEGV); }}, {SIGABRT, [] { std::abort(); }},
        {SIGBUS, [] { raise(SIGBUS); }},   {SIGILL, [] { raise(SIGILL); }},
        {SIGFPE, [] { raise(SIGFPE); }},
    };
    for (const auto& [signalNumber, crash] : crashes) {
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        // The fixture lasts for the whole loop, and the previous round's report would make two
        // files, for which crashChild() gives no path.
        fs::remove_all(reports);
        // Read before the fork, so it is a lower bound for the crash time; the upper bound is read
        // once the child is dead.
        const auto before = secondsNow();
        const auto [status, file] = crashChild(crash);
        // A handler that wrote the report and then called _exit() would fail here: the signal
        // itself must still end the process.
        ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        ASSERT_FALSE(file.empty()) << "no report";
        EXPECT_EQ(file.extension(), ".crash");

        const std::string bytes = contentsOf(file);
        const auto report = decodeCrashReport(
            std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(report);
        EXPECT_EQ(report->signalNumber, static_cast<std::uint32_t>(signalNumber));
        EXPECT_EQ(report->programName, "kestrix");
        EXPECT_FALSE(report->programVersion.empty());
        EXPECT_GE(report->crashTime, before);
        EXPECT_LE(report->crashTime, secondsNow());
        // The report must carry the process number of the child that crashed, not that of the
        // test.
        EXPECT_NE(report->processId, getpid());
        // Only a lower bound, since the depth of the stack varies with inlining.
        EXPECT_GE(report->frames.size(), 3u);
    }
}

TEST_F(CrashReporterTest, TheNextStartSendsTheReportWithoutAskingAndDeletesIt) {
    const fs::path file = crashChild([] { raise(SIGSEGV); }).second;
    ASSERT_FALSE(file.empty());

    kxtest::LoopbackServer server;
    // The server runs its handler on a thread of its own while the test's thread drives the loop,
    // so `uploads` is touched only under this lock.
    std::mutex mutex;
    std::vector<httplib::Params> uploads;
    server.routes().Post(
        "/crashes", [&](const httplib::Request& request, httplib::Response& reply) {
            std::lock_guard lock(mutex);
            uploads.push_back(request.params);
            reply.set_header("Connection", "close");  // so the server stops at once at the end
            reply.set_content("thanks", "text/plain");
        });
    LogCapture log;
    CrashReporter reporter;  // over the network
    reporter.configure(configuration(server.baseAddress() + "/crashes"), &delegate);
    reporter.setSendsReportsWithoutAsking(true);
    reporter.start();
    // The file goes once its upload has been accepted, so its absence marks the end of the
    // exchange. The loop has to keep running meanwhile for the reply to be handled.
    ASSERT_TRUE(driver.runUntil([&] { return !fs::exists(file); }));

    std::lock_guard lock(mutex);
    // ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(uploads.size(), 1u);
    const auto& params = uploads.front();
    EXPECT_EQ(params.find("identifier")->second, kLiveIdentifier);
    EXPECT_EQ(params.find("contact")->second, "pilot@example.com");
    // A name the delegate does not give is left out altogether, not sent as an empty parameter.
    EXPECT_EQ(params.count("userName"), 0u);
    // The upload carries the report as JSON text, not as the bytes that lie in the file.
    const auto report = parseJson(params.find("report")->second);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.value["signal"].intValue(), SIGSEGV);
    EXPECT_EQ(report.value["signalName"].stringValue(), "SIGSEGV");
    EXPECT_EQ(report.value["program"].stringValue(), "kestrix");
    EXPECT_GE(report.value["frames"].size(), 3u);
    EXPECT_TRUE(log.contains("sent " + file.filename().string()));
    EXPECT_TRUE(filesIn(reports).empty());
}

TEST_F(CrashReporterTest, EachQuestionGoesToTheDelegateAndAContactIsNoCondition) {
    // The expected text is the escaped query, in its fixed order. In "Ann O'Neil & co" the space
    // becomes %20, the apostrophe %27 and the ampersand %26; left as it is, the ampersand would
    // end the parameter early. An empty address is treated like a missing one.
    const struct {
        std::optional<std::string> email;
        const char* query;  // what follows the identifier
    } cases[] = {
        {"pilot@example.com", "&contact=pilot%40example.com&userName=Ann%20O%27Neil%20%26%20co"},
        {std::nullopt, "&userName=Ann%20O%27Neil%20%26%20co"},
        {"", "&userName=Ann%20O%27Neil%20%26%20co"},
    };
    const std::string report = childReport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email.value_or("(none)"));
        // Written anew for each case, because the accepted upload of the round before deleted it.
        writeReport("a.crash", report);
        auto transport = std::make_shared<RecordingTransport>();
        CrashReporter reporter(transport);
        // Turns the choice to the beta identifier, which the expected address below contains.
        delegate.live = false;
        delegate.email = c.email;
        delegate.userName = "Ann O'Neil & co";
        reporter.configure(configuration("http://uploads.example/crashes"), &delegate);
        reporter.sendPendingReports();
        // The request is there as soon as sendPendingReports() returns, before the loop has run.
        ASSERT_EQ(transport->requestCount(), 1u);
        const auto request = transport->request(0);
        EXPECT_EQ(request.method(), "POST");
        // The comparison stops at %7B, the opening brace of the JSON, because what follows differs
        // with each crash.
        EXPECT_TRUE(request.url().starts_with(
            "http://uploads.example/crashes?identifier=" + std::string(kBetaIdentifier) + c.query +
            "&report=%7B"))
            << request.url();
        transport->respond(0, 200, "text/plain", "thanks");
        driver.runUntilIdle();
    }
}

TEST_F(CrashReporterTest, AReportStaysUntilTheUploadIsAccepted) {
    writeReport("a.crash", childReport());
    // The transport numbers its requests across rounds, so the three attempts are answered as 0, 1
    // and 2. A failed attempt ends its round, which lets the next call try the same file again.
    auto transport = std::make_shared<RecordingTransport>();
    CrashReporter reporter(transport);
    reporter.configure(configuration("http://uploads.example/crashes"), &delegate);
    LogCapture log;

    reporter.sendPendingReports();
    transport->respond(0, 500, "text/plain", "busy");
    driver.runUntilIdle();
    EXPECT_TRUE(fs::exists(reports / "a.crash"));
    EXPECT_TRUE(log.contains("a.crash not sent (status 500); kept for the next start"));

    reporter.sendPendingReports();
    // Fails without any HTTP status, so the log gives the error's description where the status
    // stood before.
    transport->fail(1, Error{"platform.net", 3, "connection refused"});
    driver.runUntilIdle();
    EXPECT_TRUE(fs::exists(reports / "a.crash"));
    EXPECT_TRUE(log.contains("a.crash not sent (connection refused)"));

    reporter.sendPendingReports();
    // 201 counts as accepted just as 200 does, and only now is the file deleted.
    transport->respond(2, 201, "application/json", "{}");
    driver.runUntilIdle();
    EXPECT_FALSE(fs::exists(reports / "a.crash"));
}

TEST_F(CrashReporterTest, ReportsAreKeptWhileSendingIsNotConfigured) {
    // `change` spoils one field of a configuration that is otherwise complete, so each case has a
    // single reason to keep the report.
    struct Case {
        const char* what;
        std::function<void(CrashReporterConfiguration&)> change;
        bool withDelegate;
        const char* reason;
    };
    // The bad identifier has the right length but ends in g, which is no hexadecimal digit, so a
    // check of the length alone would let it pass.
    const std::vector<Case> cases = {
        {"no upload address", [](auto& c) { c.uploadAddress.clear(); }, true,
         "no upload address is configured"},
        {"an identifier that is not 32 hexadecimal digits",
         [](auto& c) { c.liveIdentifier = "0123456789abcdef0123456789abcdeg"; }, true,
         "is not 32 hexadecimal digits"},
        {"no delegate", [](auto&) {}, false, "no delegate says which identifier to send"},
    };
    const std::string report = childReport();
    for (const auto& [what, change, withDelegate, reason] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(reports);
        writeReport("kept.crash", report);
        auto config = configuration("http://uploads.example/crashes");
        change(config);
        auto transport = std::make_shared<RecordingTransport>();
        CrashReporter reporter(transport);
        reporter.configure(config, withDelegate ? &delegate : nullptr);
        // Capturing starts after configure(), so the reason has to be logged by the attempt to
        // send.
        LogCapture log;
        reporter.sendPendingReports();
        driver.runUntilIdle();
        EXPECT_EQ(transport->requestCount(), 0u);
        EXPECT_EQ(contentsOf(reports / "kept.crash"), report);
        EXPECT_TRUE(log.contains("keeping 1 crash report: ")) << reason;
        EXPECT_TRUE(log.contains(reason));
    }
}

TEST_F(CrashReporterTest, StartSendsNothingUnlessToldToSendWithoutAsking) {
    writeReport("kept.crash", childReport());
    auto transport = std::make_shared<RecordingTransport>();
    CrashReporter reporter(transport);
    reporter.configure(configuration("http://uploads.example/crashes"), &delegate);
    reporter.start();
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_TRUE(fs::exists(reports / "kept.crash"));
    EXPECT_EQ(reporter.reportFile().parent_path(), reports);
    // The path is settled at the start but the file appears only with a crash; an empty one would
    // look like a pending report to the next start.
    EXPECT_FALSE(fs::exists(reporter.reportFile()));
}

TEST_F(CrashReporterTest, AReportThatDoesNotDecodeIsSetAsideOnceAndNeverSent) {
    // The space after \x40 ends the escape: without it the c of "cut" would be read as another
    // hexadecimal digit.
    writeReport("broken.crash", "\x08\x0b\x12\x40 cut short");
    // Has another extension, so it is left alone although it does not decode either.
    writeReport("notes.txt", "not a report at all");
    auto transport = std::make_shared<RecordingTransport>();
    CrashReporter reporter(transport);
    reporter.configure(configuration("http://uploads.example/crashes"), &delegate);
    LogCapture log;
    reporter.sendPendingReports();
    // The first call renamed the file away from .crash, so this one does not find it again and the
    // log line appears once.
    reporter.sendPendingReports();
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_EQ(filesIn(reports),
              (std::vector<fs::path>{reports / "broken.unreadable", reports / "notes.txt"}));
    EXPECT_EQ(contentsOf(reports / "broken.unreadable"), "\x08\x0b\x12\x40 cut short");
    EXPECT_EQ(log.count("broken.crash is not a crash report; set aside as broken.unreadable"), 1u);
}

TEST_F(CrashReporterTest, ASetAsideReportNeverReplacesAnEarlierOne) {
    writeReport("broken.unreadable", "set aside by an earlier start");
    writeReport("broken-1.unreadable", "and by another");
    writeReport("broken.crash", "cut short again");
    auto transport = std::make_shared<RecordingTransport>();
    CrashReporter reporter(transport);
    // Setting aside does not depend on sending: here no upload address is configured.
    reporter.configure(configuration(""), &delegate);
    LogCapture log;
    reporter.sendPendingReports();
    EXPECT_EQ(contentsOf(reports / "broken.unreadable"), "set aside by an earlier start");
    EXPECT_EQ(contentsOf(reports / "broken-1.unreadable"), "and by another");
    // broken.unreadable and broken-1.unreadable are taken, so the first free number is 2.
    EXPECT_EQ(contentsOf(reports / "broken-2.unreadable"), "cut short again");
    EXPECT_FALSE(fs::exists(reports / "broken.crash"));
    EXPECT_TRUE(log.contains("set aside as broken-2.unreadable"));
}

// `count` reports a minute apart, from r<count-1>.crash, the oldest, down to r00.crash, the
// newest: their names sort against their age, so that age, not name, decides. Oldest first.
std::vector<std::string> writeAgedReports(const fs::path& folder, const std::string& bytes,
                                          int count) {
    std::vector<std::string> byAge;
    // A day back, so that every time given below lies in the past.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (int i = 0; i < count; ++i) {
        char name[16];
        // With a count of 3, i = 0 gives r02.crash, the oldest, and i = 2 gives r00.crash, two
        // minutes newer.
        std::snprintf(name, sizeof name, "r%02d.crash", count - 1 - i);
        std::ofstream(folder / name, std::ios::binary) << bytes;
        // Must follow the write, which sets the time to now.
        fs::last_write_time(folder / name, start + std::chrono::minutes(i));
        byAge.emplace_back(name);
    }
    return byAge;
}

TEST_F(CrashReporterTest, OnlyTheNewestReportsAreKept) {
    const struct {
        const char* uploadAddress;
        std::size_t sent;  // the first round's requests, answered one by one
    } cases[] = {{"", 0}, {"http://uploads.example/crashes", CrashReporter::kMaxKeptReports}};
    const std::string report = childReport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uploadAddress);
        fs::remove_all(reports);
        fs::create_directories(reports);
        // Five more than the 20 that are kept.
        const auto byAge = writeAgedReports(reports, report, 25);
        auto transport = std::make_shared<RecordingTransport>();
        CrashReporter reporter(transport);
        reporter.configure(configuration(c.uploadAddress), &delegate);
        LogCapture log;
        reporter.sendPendingReports();
        EXPECT_EQ(log.count("deleted the 5 oldest crash reports; the newest 20 are kept"), 1u);
        std::vector<fs::path> newest;
        // The first five entries, r24 down to r20, are the oldest and must be gone; r19 to r00
        // remain.
        for (std::size_t i = 5; i < byAge.size(); ++i)
            newest.push_back(reports / byAge[i]);
        std::ranges::sort(newest);
        // Old reports are deleted before sendPendingReports() returns, whether or not an upload
        // address is configured.
        EXPECT_EQ(filesIn(reports), newest);

        // The count is read anew on each pass because every accepted reply brings out the next
        // request. Without an address it stays 0 and the loop does not run.
        for (std::size_t i = 0; i < transport->requestCount(); ++i) {
            transport->respond(i, 200, "text/plain", "thanks");
            driver.runUntilIdle();
        }
        EXPECT_EQ(transport->requestCount(), c.sent);
    }
}

TEST_F(CrashReporterTest, ReportsAreSentOneAtATimeAndAFailureKeepsTheRest) {
    const std::string report = childReport();
    fs::create_directories(reports);
    const auto byAge = writeAgedReports(reports, report, 3);
    auto transport = std::make_shared<RecordingTransport>();
    CrashReporter reporter(transport);
    reporter.configure(configuration("http://uploads.example/crashes"), &delegate);
    LogCapture log;

    reporter.sendPendingReports();
    reporter.sendPendingReports();  // the round in progress has them all
    driver.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(transport->pendingCount(), 1u);

    transport->respond(0, 200, "text/plain", "thanks");
    driver.runUntilIdle();
    // Reports go oldest first, so the first reply deletes r02.crash and lets r01.crash out.
    EXPECT_FALSE(fs::exists(reports / byAge[0]));
    ASSERT_EQ(transport->requestCount(), 2u);
    EXPECT_EQ(transport->pendingCount(), 1u);

    transport->respond(1, 503, "text/plain", "busy");
    driver.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 2u) << "nothing more is sent after a failure";
    EXPECT_TRUE(fs::exists(reports / byAge[1]));
    EXPECT_TRUE(fs::exists(reports / byAge[2]));
    // The one more is r00.crash, which was never requested in this round.
    EXPECT_TRUE(log.contains(byAge[1] + " not sent (status 503); it and 1 more kept for the next "
                                        "start"));

    // The failure ended the round, so the same reporter begins a new one and the count rises from
    // 2 to 3.
    reporter.sendPendingReports();  // the next start
    EXPECT_EQ(transport->requestCount(), 3u);
}

}  // namespace
}  // namespace platform

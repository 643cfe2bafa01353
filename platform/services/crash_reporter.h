#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http_transport.h"

namespace platform {

struct CrashReporterConfiguration {
    std::string betaIdentifier;  // the program's identifier for test builds, 32 hex digits
    std::string liveIdentifier;  // the program's identifier for store builds, 32 hex digits
    std::string uploadAddress;   // where reports are posted (no query of its own); "" keeps them
    std::filesystem::path reportFolder;  // where reports are written and found again
};

// What the reporter asks of the program, each time it sends.
class CrashReporterDelegate {
public:
    virtual ~CrashReporterDelegate() = default;
    virtual std::optional<std::string> userNameForCrashReporter() = 0;
    // The contact address attached to reports, when there is one.
    virtual std::optional<std::string> userEmailForCrashReporter() = 0;
    // True for a store build: reports then carry the live identifier, else the beta one.
    virtual bool shouldUseLiveIdentifier() = 0;
};

class CrashUploads;

// Writes a report when the program crashes, and sends the reports of earlier runs at the next
// start. Used on the main thread; one reporter per process, since the signal handler is the
// process's.
//
// Sending a report is a POST to the upload address with everything in the query: "identifier"
// (the build's identifier), "contact" and "userName" (each when the delegate gives one) and
// "report" (the report as JSON, crashReportJson). Reports go one at a time, oldest first: a
// reply of 200 to 299 deletes the report and sends the next; anything else leaves it and the
// rest for the next start, with a log line. Reports are kept on the device, with a log line,
// while there is no upload address, no delegate or no valid identifier, but never more than
// kMaxKeptReports of them: older ones are deleted, with a log line. A report that does not
// decode is set aside (renamed to end in ".unreadable", under a name of its own) with a log
// line, and never sent or read again.
class CrashReporter {
public:
    // The most reports kept on the device (and so sent at one start): the newest ones.
    static constexpr std::size_t kMaxKeptReports = 20;

    // Takes the process's transport at the moment it is made.
    explicit CrashReporter(std::shared_ptr<HttpTransport> transport = httpTransport());

    // The delegate must outlive the reporter's sending (the replies to its requests).
    void configure(CrashReporterConfiguration configuration, CrashReporterDelegate* delegate);
    void setSendsReportsWithoutAsking(bool sends) { sendsWithoutAsking_ = sends; }

    // Installs the crash handler for this run, then, when sending without asking, sends the
    // reports that earlier runs left.
    void start();

    // Looks at the reports in the report folder: sets aside those that do not decode, deletes
    // all but the newest kMaxKeptReports, and sends these when the configuration allows (see
    // above). Replies arrive on the main loop; a call while reports are still being sent does
    // nothing more.
    void sendPendingReports();

    // This run's report file (empty before start()); a crash writes it.
    const std::filesystem::path& reportFile() const noexcept { return reportFile_; }

private:
    const std::shared_ptr<HttpTransport> transport_;
    CrashReporterConfiguration configuration_;
    CrashReporterDelegate* delegate_ = nullptr;
    bool sendsWithoutAsking_ = false;
    std::filesystem::path reportFile_;
    // The uploads in progress, which their replies keep alive until the last one.
    std::weak_ptr<CrashUploads> uploads_;
};

}  // namespace platform

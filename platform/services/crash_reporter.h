#pragma once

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
    // The contact address attached to reports; reports are sent only when there is one.
    virtual std::optional<std::string> userEmailForCrashReporter() = 0;
    // True for a store build: reports then carry the live identifier, else the beta one.
    virtual bool shouldUseLiveIdentifier() = 0;
};

// Writes a report when the program crashes, and sends the reports of earlier runs at the next
// start. Used on the main thread; one reporter per process, since the signal handler is the
// process's.
//
// Sending a report is a POST to the upload address with everything in the query: "identifier"
// (the build's identifier), "contact" (the delegate's e-mail address), "userName" (when the
// delegate gives one) and "report" (the report as JSON, crashReportJson). A reply of 200 to 299
// deletes the report; anything else leaves it for the next start, with a log line. Reports are
// kept on the device, with a log line, while there is no upload address, no delegate, no valid
// identifier or no contact address. A report that does not decode is set aside (renamed to end
// in ".unreadable") with a log line, and never sent or read again.
class CrashReporter {
public:
    // Takes the process's transport at the moment it is made.
    explicit CrashReporter(std::shared_ptr<HttpTransport> transport = httpTransport());

    // The delegate must outlive the reporter's sending (the replies to its requests).
    void configure(CrashReporterConfiguration configuration, CrashReporterDelegate* delegate);
    void setSendsReportsWithoutAsking(bool sends) { sendsWithoutAsking_ = sends; }

    // Installs the crash handler for this run, then, when sending without asking, sends the
    // reports that earlier runs left.
    void start();

    // Looks at the reports in the report folder: sets aside those that do not decode, and sends
    // the others when the configuration allows (see above). Replies arrive on the main loop.
    void sendPendingReports();

    // This run's report file (empty before start()); a crash writes it.
    const std::filesystem::path& reportFile() const noexcept { return reportFile_; }

private:
    const std::shared_ptr<HttpTransport> transport_;
    CrashReporterConfiguration configuration_;
    CrashReporterDelegate* delegate_ = nullptr;
    bool sendsWithoutAsking_ = false;
    std::filesystem::path reportFile_;
};

}  // namespace platform

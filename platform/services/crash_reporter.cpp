#include "platform/services/crash_reporter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/url_encoding.h"
#include "platform/net/http_client.h"
#include "platform/services/crash_handler.h"
#include "platform/services/crash_report.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReportExtension = ".crash";
constexpr std::string_view kSetAsideExtension = ".unreadable";
// Far more than a report of the handler's can take; a bigger file is not one.
constexpr std::uintmax_t kMaxReportBytes = 64 * 1024;
// How many numbered names a set-aside report may try before giving up.
constexpr int kMaxSetAsideNames = 1000;

bool isIdentifier(const std::string& text) {
    return text.size() == 32 &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// A name for this run's report that no other run shares: its start time and process id.
std::string runReportName() {
    const auto now = static_cast<std::time_t>(clock().now());
    std::tm parts{};
    char stamp[32] = "unknown-time";
    if (gmtime_r(&now, &parts)) std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    return std::string(stamp) + "-" + std::to_string(getpid()) + std::string(kReportExtension);
}

// The reports in the folder, oldest first: by the time each was written, then by name.
std::vector<fs::path> reportsIn(const fs::path& folder) {
    std::vector<std::pair<fs::file_time_type, fs::path>> dated;
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(folder, failure)) {
        if (entry.path().extension() != kReportExtension || !entry.is_regular_file(failure))
            continue;
        std::error_code undated;  // a report whose time cannot be read counts as the oldest
        dated.emplace_back(entry.last_write_time(undated), entry.path());
    }
    std::ranges::sort(dated);
    std::vector<fs::path> reports;
    for (auto& [time, file] : dated)
        reports.push_back(std::move(file));
    return reports;
}

std::optional<CrashReport> readReport(const fs::path& file) {
    std::error_code failure;
    const auto size = fs::file_size(file, failure);
    if (failure || size > kMaxReportBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    return decodeCrashReport(bytes);
}

// Renames `file` to `to`, unless `to` exists already.
bool renameWithoutReplacing(const fs::path& file, const fs::path& to, std::error_code& failure) {
    if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        failure.clear();
        return true;
    }
    failure = std::error_code(errno, std::generic_category());
    return false;
}

// Renames the file to end in ".unreadable", under a name no earlier one has ("a.unreadable",
// then "a-1.unreadable" and on).
void setAside(const fs::path& file) {
    const auto stem = file.parent_path() / file.stem();
    fs::path aside = fs::path(stem).replace_extension(kSetAsideExtension);
    std::error_code failure;
    for (int n = 1; !renameWithoutReplacing(file, aside, failure) &&
                    failure == std::errc::file_exists && n <= kMaxSetAsideNames;
         ++n)
        aside =
            fs::path(stem.string() + "-" + std::to_string(n)).replace_extension(kSetAsideExtension);
    log("Crash reporter: " + file.filename().string() + " is not a crash report; " +
        (failure ? "it cannot be set aside either (" + failure.message() + ")"
                 : "set aside as " + aside.filename().string()));
}

}  // namespace

// The reports of one round of sending, sent one after another: each reply, on the main thread,
// deletes its report and sends the next, or keeps the rest for the next start. The transport
// holds the round while a reply is awaited, so the round holds the transport only weakly.
class CrashUploads : public std::enable_shared_from_this<CrashUploads> {
public:
    struct Report {
        fs::path file;
        std::string json;  // the report as it is sent
    };

    CrashUploads(const std::shared_ptr<HttpTransport>& transport, std::string uploadAddress,
                 std::string query, std::vector<Report> reports)
        : transport_(transport),
          uploadAddress_(std::move(uploadAddress)),
          query_(std::move(query)),
          reports_(std::move(reports)) {}

    void sendNext() {
        const auto transport = transport_.lock();
        if (next_ == reports_.size() || !transport) return;
        const HttpClient client(uploadAddress_, transport);
        const auto request = client.requestWithMethod(
            "POST", query_ + "&report=" + percentEncoded(reports_[next_].json));
        transport->start(request, [self = shared_from_this()](HttpResult result) {
            RunLoop::main().post([self, result = std::move(result)] { self->ended(result); });
        });
    }

private:
    void ended(const HttpResult& result) {
        const fs::path& file = reports_[next_].file;
        const auto* response = std::get_if<HttpResponse>(&result);
        if (!response || response->statusCode < 200 || response->statusCode > 299) {
            const std::string reason = response ? "status " + std::to_string(response->statusCode)
                                                : std::get<Error>(result).localizedDescription;
            const std::size_t left = reports_.size() - next_;
            log("Crash reporter: " + file.filename().string() + " not sent (" + reason + "); " +
                (left == 1 ? std::string("kept")
                           : "it and " + std::to_string(left - 1) + " more kept") +
                " for the next start");
            return;
        }
        std::error_code failure;
        fs::remove(file, failure);
        log("Crash reporter: sent " + file.filename().string());
        ++next_;
        sendNext();
    }

    const std::weak_ptr<HttpTransport> transport_;
    const std::string uploadAddress_;
    const std::string query_;  // everything but the report
    const std::vector<Report> reports_;
    std::size_t next_ = 0;
};

namespace {

// Deletes the oldest of the reports (sorted oldest first) beyond the newest `count`, with a log
// line.
void keepTheNewest(std::vector<CrashUploads::Report>& reports, std::size_t count) {
    if (reports.size() <= count) return;
    const std::size_t excess = reports.size() - count;
    for (std::size_t i = 0; i < excess; ++i) {
        std::error_code ignored;
        fs::remove(reports[i].file, ignored);
    }
    reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(excess));
    log("Crash reporter: deleted the " + std::to_string(excess) + " oldest crash report" +
        (excess == 1 ? "" : "s") + "; the newest " + std::to_string(count) + " are kept");
}

}  // namespace

CrashReporter::CrashReporter(std::shared_ptr<HttpTransport> transport)
    : transport_(std::move(transport)) {}

void CrashReporter::configure(CrashReporterConfiguration configuration,
                              CrashReporterDelegate* delegate) {
    configuration_ = std::move(configuration);
    delegate_ = delegate;
}

void CrashReporter::start() {
    std::error_code failure;
    fs::create_directories(configuration_.reportFolder, failure);
    if (failure)
        log("Crash reporter: cannot make the folder " + configuration_.reportFolder.string() +
            ": " + failure.message());
    reportFile_ = configuration_.reportFolder / runReportName();
    const auto& bundle = Bundle::main();
    if (auto error = installCrashHandler({reportFile_, bundle.executableName, bundle.version}))
        log("Crash reporter: " + error->localizedDescription);
    if (sendsWithoutAsking_) sendPendingReports();
}

void CrashReporter::sendPendingReports() {
    if (!uploads_.expired()) return;  // the round in progress has these reports in hand
    std::vector<CrashUploads::Report> reports;
    for (const auto& file : reportsIn(configuration_.reportFolder)) {
        if (auto report = readReport(file))
            reports.push_back({file, crashReportJson(*report).toJsonText()});
        else
            setAside(file);
    }
    keepTheNewest(reports, kMaxKeptReports);
    if (reports.empty()) return;

    const auto keep = [&](const std::string& reason) {
        log("Crash reporter: keeping " + std::to_string(reports.size()) +
            (reports.size() == 1 ? " crash report: " : " crash reports: ") + reason);
    };
    if (configuration_.uploadAddress.empty()) return keep("no upload address is configured");
    if (!delegate_) return keep("no delegate says which identifier to send");
    const auto& identifier = delegate_->shouldUseLiveIdentifier() ? configuration_.liveIdentifier
                                                                  : configuration_.betaIdentifier;
    if (!isIdentifier(identifier))
        return keep("the identifier \"" + identifier + "\" is not 32 hexadecimal digits");

    std::string query = "?identifier=" + percentEncoded(identifier);
    if (auto contact = delegate_->userEmailForCrashReporter(); contact && !contact->empty())
        query += "&contact=" + percentEncoded(*contact);
    if (auto userName = delegate_->userNameForCrashReporter())
        query += "&userName=" + percentEncoded(*userName);
    auto uploads = std::make_shared<CrashUploads>(transport_, configuration_.uploadAddress,
                                                  std::move(query), std::move(reports));
    uploads_ = uploads;
    uploads->sendNext();
}

}  // namespace platform

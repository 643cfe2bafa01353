#include "platform/services/crash_reporter.h"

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

std::vector<fs::path> reportsIn(const fs::path& folder) {
    std::vector<fs::path> reports;
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(folder, failure))
        if (entry.path().extension() == kReportExtension && entry.is_regular_file(failure))
            reports.push_back(entry.path());
    std::ranges::sort(reports);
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

void setAside(const fs::path& file) {
    auto aside = file;
    aside.replace_extension(kSetAsideExtension);
    std::error_code failure;
    fs::rename(file, aside, failure);
    log("Crash reporter: " + file.filename().string() + " is not a crash report; " +
        (failure ? "it cannot be set aside either (" + failure.message() + ")"
                 : "set aside as " + aside.filename().string()));
}

// On the main thread, once the upload of `file` has its reply.
void uploadEnded(const fs::path& file, const HttpResult& result) {
    const auto* response = std::get_if<HttpResponse>(&result);
    if (response && response->statusCode >= 200 && response->statusCode <= 299) {
        std::error_code failure;
        fs::remove(file, failure);
        log("Crash reporter: sent " + file.filename().string());
        return;
    }
    const std::string reason = response ? "status " + std::to_string(response->statusCode)
                                        : std::get<Error>(result).localizedDescription;
    log("Crash reporter: " + file.filename().string() + " not sent (" + reason +
        "); kept for the next start");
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
    struct Readable {
        fs::path file;
        std::string json;  // the report as it is sent
    };
    std::vector<Readable> reports;
    for (const auto& file : reportsIn(configuration_.reportFolder)) {
        if (auto report = readReport(file))
            reports.push_back({file, crashReportJson(*report).toJsonText()});
        else
            setAside(file);
    }
    if (reports.empty()) return;

    const auto keep = [&](const std::string& reason) {
        log("Crash reporter: keeping " + std::to_string(reports.size()) +
            (reports.size() == 1 ? " crash report: " : " crash reports: ") + reason);
    };
    if (configuration_.uploadAddress.empty()) return keep("no upload address is configured");
    if (!delegate_) return keep("no delegate gives a contact address");
    const auto& identifier = delegate_->shouldUseLiveIdentifier() ? configuration_.liveIdentifier
                                                                  : configuration_.betaIdentifier;
    if (!isIdentifier(identifier))
        return keep("the identifier \"" + identifier + "\" is not 32 hexadecimal digits");
    const auto contact = delegate_->userEmailForCrashReporter();
    if (!contact || contact->empty()) return keep("no contact address is configured");

    std::string query =
        "?identifier=" + percentEncoded(identifier) + "&contact=" + percentEncoded(*contact);
    if (auto userName = delegate_->userNameForCrashReporter())
        query += "&userName=" + percentEncoded(*userName);
    const HttpClient client(configuration_.uploadAddress, transport_);
    for (const auto& [file, json] : reports) {
        const auto request =
            client.requestWithMethod("POST", query + "&report=" + percentEncoded(json));
        transport_->start(request, [file = file](HttpResult result) {
            RunLoop::main().post([file, result = std::move(result)] { uploadEnded(file, result); });
        });
    }
}

}  // namespace platform

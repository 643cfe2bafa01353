#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/error.h"

namespace platform {

// The domain of the errors of installing the crash handler.
inline constexpr std::string_view kCrashHandlerErrorDomain = "platform.crash";

// What the crash handler writes and where.
struct CrashHandlerSetup {
    std::filesystem::path reportFile;  // this run's report, written when the program crashes
    std::string_view programName;
    std::string_view programVersion;
};

// Installs the process's handler for the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT). On such a signal it writes one crash report to `reportFile` (the signal, the program,
// the time and the raw return addresses of the crashed thread, see crash_report.proto) and then
// lets the signal take its default action, so the process still ends as it would have. The fatal
// signals are blocked while the handler runs; should the handler itself fail (a fault, an abort),
// the process ends at once by that signal's default action, without a report. A crash on another
// thread meanwhile waits for the first report.
//
// The handler calls only async-signal-safe functions: everything it needs (the file's path, the
// texts, a buffer for the report and a stack of its own for the installing thread) is prepared
// here, and backtrace() is called here once so that its library is loaded before a crash.
// Installing again replaces the setup. Errors: a path or a text too long for the handler's
// fixed buffers, or a failing sigaction().
std::optional<Error> installCrashHandler(const CrashHandlerSetup& setup);

}  // namespace platform

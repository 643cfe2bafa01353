#include "platform/services/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/services/crash_report_writer.h"

namespace platform {
namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 128;

// A text copied into a fixed buffer at install time, for the handler to read.
template <std::size_t Capacity>
struct FixedText {
    char bytes[Capacity] = {};
    std::size_t size = 0;

    bool assign(std::string_view text) {
        if (text.size() >= Capacity) return false;
        std::memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = '\0';
        size = text.size();
        return true;
    }
    std::string_view view() const noexcept { return {bytes, size}; }
};

// Everything the handler reads, prepared before any crash. Written only by installCrashHandler.
struct HandlerState {
    FixedText<4096> reportPath;
    FixedText<256> programName;
    FixedText<256> programVersion;
    std::uint64_t imageBase = 0;
};

HandlerState handlerState;
unsigned char reportBuffer[16 * 1024];  // ample for kMaxFrames frames of 11 bytes and the texts
alignas(16) unsigned char alternateStack[64 * 1024];  // so a stack overflow can still be reported
std::atomic_flag handling;                            // clear until a handler runs
std::atomic<pid_t> handlingThread{0};                 // the thread whose crash is reported
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler uses it");

void writeAll(int descriptor, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Ends the process as `signalNumber` would have without a handler, at once.
void endByDefaultAction(int signalNumber) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
}

void onFatalSignal(int signalNumber, siginfo_t*, void*) {
    if (handling.test_and_set()) {
        // The handler failed on its own thread (a fault while walking the stack, an abort): it
        // cannot finish the report, so the process ends now. A second thread crashing meanwhile
        // waits for the first one's report to end the process.
        if (handlingThread.load() == gettid()) endByDefaultAction(signalNumber);
        for (;;)
            pause();
    }
    handlingThread.store(gettid());
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);

    const CrashReportFields fields{
        .signalNumber = static_cast<std::uint32_t>(signalNumber),
        .programName = handlerState.programName.view(),
        .programVersion = handlerState.programVersion.view(),
        .crashTime = now.tv_sec,
        .processId = getpid(),
        .imageBase = handlerState.imageBase,
        .frames = frames,
        .frameCount = frameCount > 0 ? static_cast<std::size_t>(frameCount) : 0,
    };
    const std::size_t size = writeCrashReport(fields, reportBuffer, sizeof reportBuffer);
    const int descriptor =
        open(handlerState.reportPath.bytes, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        writeAll(descriptor, reportBuffer, size);
        fsync(descriptor);
        close(descriptor);
    }

    endByDefaultAction(signalNumber);
}

// The load address of the executable: the first object dl_iterate_phdr reports.
std::uint64_t executableLoadAddress() {
    std::uint64_t address = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* result) {
            *static_cast<std::uint64_t*>(result) = info->dlpi_addr;
            return 1;
        },
        &address);
    return address;
}

Error handlerError(std::string description) {
    return Error{std::string(kCrashHandlerErrorDomain), 1, std::move(description)};
}

}  // namespace

std::optional<Error> installCrashHandler(const CrashHandlerSetup& setup) {
    if (!handlerState.reportPath.assign(setup.reportFile.native()))
        return handlerError("The crash report path is too long: " + setup.reportFile.string());
    if (!handlerState.programName.assign(setup.programName) ||
        !handlerState.programVersion.assign(setup.programVersion))
        return handlerError("The program's name or version is too long for a crash report");
    handlerState.imageBase = executableLoadAddress();

    // The first backtrace() loads the unwinder's library, which a signal handler cannot do.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (sigaltstack(&stack, nullptr) != 0)
        return handlerError(std::string("Cannot give the crash handler a stack: ") +
                            std::strerror(errno));

    // Every fatal signal waits while the handler runs, so that one raised in the handler cannot
    // break into it; a fault of a blocked signal ends the process by the kernel's hand.
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : kFatalSignals) {
        if (sigaction(signalNumber, &action, nullptr) != 0)
            return handlerError("Cannot install the crash handler for " +
                                std::string(sigabbrev_np(signalNumber)) + ": " +
                                std::strerror(errno));
    }
    return std::nullopt;
}

}  // namespace platform

/*
 * Runs a dbus-daemon on a socket in a temporary folder, and programs that see it as their session
 * and system bus. The constructor looks for the tools, writes the configuration, forks the daemon
 * and reads its address from a pipe; a non-empty address_ is what makes the bus available, and the
 * early returns set whyNot_ instead. Programs are started through one helper that sets both
 * address variables. Those from start() and startFake() are kept in children_ until the
 * destructor, while run() waits for its own.
 */
#include "tests/support/private_bus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace kxtest {
namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
// The system's own Python, where the Debian packages of dbus-python and dbusmock live.
constexpr const char* kPython = "/usr/bin/python3";
constexpr double kStartSeconds = 10.0;

bool stillBefore(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::steady_clock::now() < deadline;
}

// The clock counts whole ticks, so fractional seconds are cast first; otherwise the sum would not
// have the clock's own time_point type.
std::chrono::steady_clock::time_point deadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
}

// Forks and runs the program with both bus addresses set to `address`.
pid_t spawnOnBus(const std::vector<std::string>& arguments, const std::string& address) {
    std::vector<std::string> environment;
    for (char** each = environ; *each; ++each) {
        const std::string entry = *each;
        // Inherited values of the names set below are dropped, since with a name listed twice it
        // is not certain which value a program reads. TSAN_OPTIONS goes in every build and comes
        // back only under ThreadSanitizer.
        if (entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") ||
            entry.starts_with("DBUS_SYSTEM_BUS_ADDRESS=") || entry.starts_with("TSAN_OPTIONS=")) {
            continue;
        }
        environment.push_back(entry);
    }
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + address);
#if defined(__SANITIZE_THREAD__)
    std::string tsan = std::string("suppressions=") + KX_FAKES_DIR + "/../tsan_libraries.supp";
    // Inherited options are kept, with the suppressions after them: "halt_on_error=1" becomes
    // "halt_on_error=1 suppressions=...".
    if (const char* options = std::getenv("TSAN_OPTIONS")) tsan = std::string(options) + " " + tsan;
    environment.push_back("TSAN_OPTIONS=" + tsan);
#endif
    // Both arrays point into the strings of arguments and environment, which must stay unchanged
    // until execve. They are built before the fork, so that the child calls nothing but execve and
    // _exit: allocating there could hang on a lock that another thread held at the fork.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the exit handlers and buffered output copied from the parent. A program that
        // cannot be executed thus shows up in run() as status 127, as in a shell.
        _exit(127);
    }
    return child;
}

void endChild(pid_t child) {
    // The guard matters: kill() with -1 would signal every process the user may signal, and with 0
    // the test's own process group.
    if (child <= 0) return;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

std::string fakesFolder() {
    return KX_FAKES_DIR;
}

PrivateBus::PrivateBus() {
    if (access(kDaemon, X_OK) != 0) {
        whyNot_ = "dbus-daemon is not installed";
        return;
    }
    if (std::system((std::string(kPython) + " -c 'import dbusmock' 2>/dev/null").c_str()) != 0) {
        whyNot_ = "python3-dbusmock is not installed";
        return;
    }
    const auto config = folder_ / "bus.conf";
    // With unix:dir= the daemon picks the socket's name inside the folder itself, so the full
    // address is known only once it prints it. The temporary stream closes with this statement,
    // before the daemon reads the file.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir="
                          << folder_.path().string()
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        whyNot_ = "no pipe";
        return;
    }
    daemon_ = fork();
    if (daemon_ == 0) {
        close(pipeEnds[0]);
        // The daemon inherits the write end under the same number: for descriptor 7 the option is
        // --print-address=7.
        const std::string printTo = "--print-address=" + std::to_string(pipeEnds[1]);
        const std::string configArgument = "--config-file=" + config.string();
        execl(kDaemon, kDaemon, "--nofork", "--nopidfile", configArgument.c_str(), printTo.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end has to go before the loop below. While it is open, read()
    // would see no end of file from a daemon that exits without printing, and would block for
    // good.
    close(pipeEnds[1]);
    std::string line;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeEnds[0]);
    if (line.empty()) {
        whyNot_ = "dbus-daemon did not start";
        return;
    }
    address_ = line;
}

PrivateBus::~PrivateBus() {
    // Newest first and the daemon last, so that each program still has its bus while it ends.
    for (auto child = children_.rbegin(); child != children_.rend(); ++child)
        endChild(*child);
    endChild(daemon_);
}

std::shared_ptr<platform::DbusConnection> PrivateBus::connect() const {
    auto opened = platform::DbusConnection::open(address_);
    if (auto* connection = std::get_if<std::shared_ptr<platform::DbusConnection>>(&opened)) {
        return *connection;
    }
    return nullptr;
}

bool PrivateBus::startFake(const std::string& templateFile, const std::string& busName,
                           const std::string& parameters) {
    if (!available()) return false;
    const auto logFile = (folder_ / (busName + ".log")).string();
    start({kPython, "-m", "dbusmock", "--template", templateFile, "--parameters", parameters,
           "--logfile", logFile});
    // The fake takes a while to load, so its name is looked up on a separate connection every 20
    // ms, for up to 10 seconds. When that fails, the process stays in children_ and ends with the
    // bus.
    const auto bus = connect();
    if (!bus) return false;
    const auto deadline = deadlineIn(kStartSeconds);
    while (stillBefore(deadline)) {
        if (bus->hasService(busName)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

pid_t PrivateBus::start(const std::vector<std::string>& arguments) {
    const pid_t child = spawnOnBus(arguments, address_);
    children_.push_back(child);
    return child;
}

int PrivateBus::run(const std::vector<std::string>& arguments, double timeoutSeconds) const {
    const pid_t child = spawnOnBus(arguments, address_);
    if (child < 0) return -1;
    const auto deadline = deadlineIn(timeoutSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        // The child is not in children_, so on a timeout it has to be ended and reaped here.
        if (!stillBefore(deadline)) {
            endChild(child);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An exit with status 3 returns 3; death by a signal has no exit status and returns -1, like a
    // failed fork or a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kxtest

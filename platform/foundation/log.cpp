/*
 * Writes time-stamped lines to stderr and passes the bare line to the innermost LogCapture.
 * Captures form a stack through outer_, so they must be destroyed in the reverse order of their
 * creation.
 */
#include "platform/foundation/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

// A function-local static exists from its first use, even when something logs during static
// initialisation.
std::mutex& captureMutex() {
    static std::mutex mutex;
    return mutex;
}

LogCapture* currentCapture = nullptr;  // guarded by captureMutex()

std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    char withMillis[40];
    std::snprintf(withMillis, sizeof withMillis, "%s.%03d", text, static_cast<int>(millis));
    return withMillis;
}

}  // namespace

void log(std::string_view line) {
    const std::string stamped = timestamp() + " kestrix: " + std::string(line) + "\n";
    std::fputs(stamped.c_str(), stderr);
    // Held during append, so a capture's destructor waits until the line is stored.
    std::lock_guard lock(captureMutex());
    if (currentCapture) currentCapture->append(std::string(line));
}

LogCapture::LogCapture() {
    std::lock_guard lock(captureMutex());
    outer_ = currentCapture;
    currentCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(captureMutex());
    currentCapture = outer_;
}

void LogCapture::append(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

// Returns a copy, because other threads may append once the lock is gone.
std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view fragment) const {
    // Takes no lock itself: count locks the same mutex, which is not recursive.
    return count(fragment) > 0;
}

size_t LogCapture::count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& line : lines_) {
        // Counts lines, not occurrences: a line holding the fragment twice adds one.
        if (line.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace platform

#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system log stand-in: each line goes to stderr with a UTC timestamp. Diagnostic lines are
// for developers only, never shown to the user.
void log(std::string_view line);

// Routes log lines into a list while it lives (tests read what was logged); lines still go to
// stderr. Captures nest; the innermost one receives the lines. Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;

private:
    friend void log(std::string_view line);
    void append(std::string line);
    LogCapture* outer_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace platform

#pragma once

#include <cstdint>

namespace platform {
class UserDefaults;
}

// The house advertisements' activation counter: counts the program's activations under
// kOpenCountKey and names, on every fifth one, the next of the seven advertisements. Main thread
// only.
class ksLocalAdManager {
public:
    static constexpr const char* kOpenCountKey = "kFreeOpenCount";
    // The count goes back to the start once it reaches this.
    static constexpr int64_t kCountLimit = 36;

    // The one counter, over the process's user defaults, made on first use.
    static ksLocalAdManager& sharedInstance();

    // A counter over `defaults`: the count stored there, or 1 when none is.
    explicit ksLocalAdManager(platform::UserDefaults& defaults);
    ksLocalAdManager(const ksLocalAdManager&) = delete;
    ksLocalAdManager& operator=(const ksLocalAdManager&) = delete;

    // The advertisement due at this activation, 1 to 7, or 0 for none; advances the count. A
    // negative count (a stored value the program never writes) counts as 0.
    int getAdNumber();
    // Adds 1 to the count and writes it out.
    void increment();

    int64_t openCount() const { return openCount_; }
    void setOpenCount(int64_t count) { openCount_ = count; }

private:
    platform::UserDefaults& defaults_;
    int64_t openCount_;
};

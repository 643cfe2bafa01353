#pragma once

#include <memory>
#include <vector>

namespace platform {

class AlertView;

// Every alert shown, in order, so tests can find and answer them (the program shows a handful
// in a run, and the log keeps each). Main thread only.
class AlertLog {
public:
    static AlertLog& shared();

    // Every alert shown since the last clear(), oldest first.
    const std::vector<std::shared_ptr<AlertView>>& shown() const { return shown_; }
    // The alerts on screen now, oldest first.
    std::vector<std::shared_ptr<AlertView>> visible() const;
    // The newest alert on screen, or nullptr.
    std::shared_ptr<AlertView> frontmost() const;

    // Takes the visible alerts away without an answer and forgets them all.
    void clear();

private:
    friend class AlertView;
    void record(std::shared_ptr<AlertView> alert) { shown_.push_back(std::move(alert)); }

    std::vector<std::shared_ptr<AlertView>> shown_;
};

}  // namespace platform

#pragma once

#include <mutex>
#include <utility>

namespace platform {

// A value that threads read and replace whole under a lock: a reader gets a copy of the whole
// old or the whole new value. For values that are not trivially copyable (texts, shared rows).
template <typename T>
class Guarded {
public:
    explicit Guarded(T value = T{}) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        {
            std::lock_guard lock(mutex_);
            std::swap(value_, value);
        }
        // The old value is released outside the lock.
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace platform

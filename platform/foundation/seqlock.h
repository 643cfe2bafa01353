#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace platform {

// A value of a small trivially copyable type that any thread may read and write as a unit: a
// reader never sees half of one write and half of another. Reads take no lock and write nothing,
// so many readers on other threads (a pass over thousands of records) cost little; writers are
// serialised by the sequence number. For small values that change rarely compared to reads.
template <typename T>
class SeqLock {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);

public:
    explicit SeqLock(const T& value = T{}) { store(value); }

    T load() const {
        for (;;) {
            const uint64_t before = sequence_.load(std::memory_order_acquire);
            if (before & 1) {
                std::this_thread::yield();
                continue;
            }
            std::array<uint64_t, kWords> words;
            // Acquire loads keep the second look at the sequence after them.
            for (size_t i = 0; i < kWords; ++i)
                words[i] = words_[i].load(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) == before) return fromWords(words);
        }
    }

    void store(const T& value) {
        uint64_t current = sequence_.load(std::memory_order_relaxed);
        for (;;) {
            if (!(current & 1) &&
                sequence_.compare_exchange_weak(current, current + 1, std::memory_order_acquire)) {
                break;
            }
            std::this_thread::yield();
            current = sequence_.load(std::memory_order_relaxed);
        }
        // Release stores: a reader that sees any new word also sees the odd sequence.
        const auto words = toWords(value);
        for (size_t i = 0; i < kWords; ++i)
            words_[i].store(words[i], std::memory_order_release);
        sequence_.store(current + 2, std::memory_order_release);
    }

private:
    static std::array<uint64_t, kWords> toWords(const T& value) {
        std::array<uint64_t, kWords> words{};
        std::memcpy(words.data(), &value, sizeof(T));
        return words;
    }
    static T fromWords(const std::array<uint64_t, kWords>& words) {
        T value;
        std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
        return value;
    }

    std::atomic<uint64_t> sequence_{0};
    std::array<std::atomic<uint64_t>, kWords> words_{};
};

}  // namespace platform

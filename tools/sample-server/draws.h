#pragma once

#include <cstdint>

namespace sample {

// The splitmix64 finaliser: scatters nearby inputs over the whole 64-bit range.
constexpr uint64_t scatter(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A deterministic stream of random draws, fixed by a seed, an aircraft's index and what the
// draws are for, so every fact about an aircraft is a pure function of those three.
class Draws {
  public:
    Draws(uint64_t seed, uint64_t index, uint64_t purpose)
        : state_(scatter(seed ^ scatter(index ^ scatter(purpose)))) {}

    uint64_t next() {
        state_ = scatter(state_);
        return state_;
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double between(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform in [0, count); count must be positive.
    int below(int count) { return static_cast<int>(next() % static_cast<uint64_t>(count)); }
    bool chance(double probability) { return uniform() < probability; }

  private:
    uint64_t state_;
};

}  // namespace sample

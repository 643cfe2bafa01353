#pragma once

#include <string>

namespace kxbench {

// Two replies for every aircraft of a world-wide picture, as the data server sends them, taken
// a few seconds apart: the aircraft have moved on, and a few percent of them differ between the
// two (landed in one, taken off in the other).
struct GlobalReplies {
    std::string first;
    std::string second;
};

// Made once per process for `aircraft` aircraft (about 100 bytes each).
const GlobalReplies& globalReplies(int aircraft);

// Aircraft that are in one reply and not in the other, in each direction.
inline constexpr double kTurnover = 0.03;

}  // namespace kxbench

/*
 * Builds two data-server replies eight seconds apart and keeps them per aircraft count. Both are
 * rendered from one seed with some spare aircraft, then cut to windows of equal length; the second
 * window starts later, which makes the turnover.
 */
#include "bench/reply_fixture.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/foundation/json_parse.h"
#include "tools/sample-server/replies.h"

namespace kxbench {
namespace {

constexpr uint64_t kSeed = 11;
constexpr double kServerTime = 1'750'000'000.0;

// The "planes" members [begin, end) of a reply, as a reply of their own.
std::string slice(const platform::Json& planes, size_t begin, size_t end) {
    std::vector<std::pair<std::string, platform::Json>> members;
    size_t index = 0;
    for (const auto& member : planes.members()) {
        if (index >= begin && index < end)
            members.emplace_back(std::string(member.key), member.value);
        ++index;
    }
    return platform::Json::object({{"planes", platform::Json::object(members)}}).toJsonText();
}

GlobalReplies make(int aircraft) {
    // For 20,000 aircraft the turnover is 600: 20,600 are rendered, the first reply keeps 0 to
    // 19,999 and the second 600 to 20,599.
    const auto turnover = static_cast<size_t>(aircraft * kTurnover);
    const int all = aircraft + static_cast<int>(turnover);
    const auto at = [&](double time) {
        return platform::parseJson(sample::renderGlobalReply(all, kSeed, time)).value["planes"];
    };
    const auto count = static_cast<size_t>(aircraft);
    return {slice(at(kServerTime), 0, count),
            slice(at(kServerTime + 8), turnover, turnover + count)};
}

}  // namespace

const GlobalReplies& globalReplies(int aircraft) {
    static std::map<int, GlobalReplies> made;
    auto found = made.find(aircraft);
    // Map entries stay put as others are added, so references handed out earlier remain valid.
    if (found == made.end()) found = made.emplace(aircraft, make(aircraft)).first;
    return found->second;
}

}  // namespace kxbench

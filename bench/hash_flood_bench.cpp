// A reply whose aircraft addresses were chosen to collide in an unseeded hash table, against an
// ordinary reply of the same size: from the bytes to the aircraft table, through the JSON
// object index and the table's own index. With tables keyed by a hash that no one outside the
// process can predict, the two take about as long.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/run_loop.h"
#include "tools/sample-server/replies.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/live_data_reply.h"

namespace {

constexpr int kAircraft = 100'000;
constexpr uint64_t kSeed = 5;
constexpr double kServerTime = 1'750'000'000.0;

// The index slots that tables of kAircraft entries use (at most half full).
constexpr std::size_t kSlotMask = (1u << 18) - 1;
// The crafted addresses all land in these first slots of such a table.
constexpr std::size_t kCrowdedSlots = 1024;

// Addresses, as an attacker could compute them offline, whose unseeded standard hash lands in
// the first kCrowdedSlots of a table of kAircraft entries; or, when not crafted, addresses of
// the same length taken in order.
std::vector<std::string> addresses(bool crafted) {
    std::vector<std::string> found;
    char text[16];
    for (unsigned candidate = 0; found.size() < kAircraft; ++candidate) {
        std::snprintf(text, sizeof text, "%08x", candidate);
        const std::string_view address(text, 8);
        if (!crafted || (std::hash<std::string_view>{}(address)&kSlotMask) < kCrowdedSlots)
            found.emplace_back(address);
    }
    return found;
}

// Rows of the sample server's traffic (which has at most 50,000 aircraft, so each row serves
// twice) under the given addresses.
std::string replyWithAddresses(const std::vector<std::string>& keys) {
    const platform::Json planes =
        platform::parseJson(sample::renderGlobalReply(kAircraft, kSeed, kServerTime))
            .value["planes"];
    std::vector<platform::Json> rows;
    for (const auto& member : planes.members())
        rows.push_back(member.value);
    std::vector<std::pair<std::string, platform::Json>> members;
    for (const std::string& key : keys)
        members.emplace_back(key, rows[members.size() % rows.size()]);
    return platform::Json::object({{"planes", platform::Json::object(members)}}).toJsonText();
}

const std::string& reply(bool crafted) {
    static const std::string ordinary = replyWithAddresses(addresses(false));
    static const std::string flooding = replyWithAddresses(addresses(true));
    return crafted ? flooding : ordinary;
}

// From the bytes to every aircraft in a fresh table.
void BM_ReplyToNewTable(benchmark::State& state) {
    const bool crafted = state.range(0) != 0;
    const std::string& bytes = reply(crafted);
    platform::RunLoop& mainLoop = platform::RunLoop::main();
    for (auto _ : state) {
        ksLiveDataManager manager;
        manager.setMainDictionary(readLiveDataReply(std::string(bytes)).rows);
        manager.parseLiveData(false, true);
        mainLoop.runUntilIdle();
        benchmark::DoNotOptimize(manager.getPlaneObject("00000000"));
    }
    state.SetLabel(crafted ? "crafted addresses" : "ordinary addresses");
    state.counters["reply_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReplyToNewTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

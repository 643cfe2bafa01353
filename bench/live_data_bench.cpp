// From the bytes of a reply listing every aircraft to the aircraft table, against the bare
// parse of the same bytes.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>

#include "bench/reply_fixture.h"
#include "platform/foundation/json_parse.h"
#include "platform/foundation/run_loop.h"
#include "traffic/ksLiveDataManager.h"

namespace {

void BM_BareJsonParse(benchmark::State& state) {
    const std::string& reply = kxbench::globalReplies(static_cast<int>(state.range(0))).first;
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(reply);
    for (auto _ : state) {
        simdjson::dom::element document = parser.parse(padded);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_BareJsonParse)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same bytes into the program's JSON values.
void BM_JsonParseToValues(benchmark::State& state) {
    const std::string& reply = kxbench::globalReplies(static_cast<int>(state.range(0))).first;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::parseJson(reply));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_JsonParseToValues)->Arg(20000)->Unit(benchmark::kMillisecond);

// Steady state: each reply lands on a table that holds the other one, so every iteration
// updates most records in place, makes the new ones and removes the vanished ones. Timed from
// the bytes to the table updated and "com.quillane.livedata.jsonupdated" posted; the main
// thread's share (the hand-out and the new records' set-up) is reported on its own.
void BM_GlobalReplyToTable(benchmark::State& state) {
    const auto& replies = kxbench::globalReplies(static_cast<int>(state.range(0)));
    platform::RunLoop& mainLoop = platform::RunLoop::main();
    ksLiveDataManager manager;
    const auto parse = [&](const std::string& bytes, double* mainSeconds) {
        manager.setMainDictionary(platform::parseJson(bytes).value["planes"]);
        const auto handOut = std::chrono::steady_clock::now();
        manager.parseLiveData(false, true);
        if (mainSeconds) {
            *mainSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - handOut).count();
        }
        mainLoop.runUntilIdle();
    };
    parse(replies.first, nullptr);
    double mainSeconds = 0;
    bool second = true;
    for (auto _ : state) {
        parse(second ? replies.second : replies.first, &mainSeconds);
        second = !second;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * replies.first.size()));
    state.counters["main_thread_hand_out_ms"] =
        mainSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["aircraft"] = static_cast<double>(manager.getPlaneArray().size());
}
BENCHMARK(BM_GlobalReplyToTable)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

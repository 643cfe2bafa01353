// From the bytes of a reply listing every aircraft to the aircraft table, against the bare
// parse of the same bytes.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <string>

#include "bench/reply_fixture.h"
#include "platform/foundation/json_parse.h"
#include "platform/foundation/large_buffers.h"
#include "platform/foundation/run_loop.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/live_data_reply.h"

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

// The same bytes into the rows that the live-data request hands to the parse.
void BM_ReplyToRows(benchmark::State& state) {
    // As the program does at start-up.
    platform::returnLargeBuffersWhenFreed();
    const std::string& reply = kxbench::globalReplies(static_cast<int>(state.range(0))).first;
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = reply;  // the reader takes it
        state.ResumeTiming();
        benchmark::DoNotOptimize(readLiveDataReply(std::move(body)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ReplyToRows)->Arg(20000)->Unit(benchmark::kMillisecond);

// Steady state: each reply lands on a table that holds the other one, so every iteration
// updates most records in place, makes the new ones and removes the vanished ones. Timed from
// the bytes, read as the live-data request reads them, to the table updated and
// "com.quillane.livedata.jsonupdated" posted. Reported beside: the read of the bytes into rows,
// the rest (the rows into the table on the serial queue, and the end of the parse), and the
// main thread's share of that (the hand-out and the new records' set-up).
void BM_GlobalReplyToTable(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    platform::returnLargeBuffersWhenFreed();
    const auto& replies = kxbench::globalReplies(static_cast<int>(state.range(0)));
    platform::RunLoop& mainLoop = platform::RunLoop::main();
    ksLiveDataManager manager;
    double readSeconds = 0, tableSeconds = 0, mainSeconds = 0;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const auto parse = [&](std::string bytes) {
        const auto start = Clock::now();
        manager.setMainDictionary(readLiveDataReply(std::move(bytes)).rows);
        const auto read = Clock::now();
        manager.parseLiveData(false, true);
        const auto handedOut = Clock::now();
        mainLoop.runUntilIdle();
        const auto done = Clock::now();
        readSeconds += seconds(start, read);
        tableSeconds += seconds(read, done);
        mainSeconds += seconds(read, handedOut);
    };
    parse(replies.first);
    readSeconds = tableSeconds = mainSeconds = 0;
    bool second = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = second ? replies.second : replies.first;  // the reader takes it
        state.ResumeTiming();
        parse(std::move(body));
        second = !second;
    }
    const auto perIteration = [&](double total) {
        return total * 1000.0 / static_cast<double>(state.iterations());
    };
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * replies.first.size()));
    state.counters["read_ms"] = perIteration(readSeconds);
    state.counters["table_ms"] = perIteration(tableSeconds);
    state.counters["main_thread_hand_out_ms"] = perIteration(mainSeconds);
    state.counters["aircraft"] = static_cast<double>(manager.getPlaneArray().size());
}
BENCHMARK(BM_GlobalReplyToTable)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

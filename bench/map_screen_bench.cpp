// The map screen's work on a picture of 20,000 aircraft: the data update after a parse (the table
// compared with both maps, positions near the view brought up to date, the count label), over
// the whole world and over a busy area, and one feed step of the visible map.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "bench/reply_fixture.h"
#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/device.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/recording_transport.h"
#include "platform/ui/window.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/live_data_reply.h"
#include "traffic/traffic_notifications.h"

namespace {

// Most of the world, and western Europe, where the sample traffic is densest.
constexpr platform::CoordinateRegion kWorld{{20.0, 0.0}, {120.0, 300.0}};
constexpr platform::CoordinateRegion kBusyArea{{50.0, 5.0}, {8.0, 10.0}};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The map screen shown over a region on a stopped clock (so no timer cuts in), the network
// replaced by a recording transport, the table filled from a global reply and the visible map
// fed as far as it goes.
class TrafficScreen {
public:
    TrafficScreen(int aircraft, const platform::CoordinateRegion& region)
        : replies_(kxbench::globalReplies(aircraft)) {
        platform::RunLoop::main().reset();
        platform::setClock(&clock_);
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.modelIdentifier = "iPhone4,1";
        device.screenScale = 1.0;
        platform::overrideDevice(device);
        platform::setHttpTransport(std::make_shared<platform::RecordingTransport>());
        registerMapScreenLayout();
        window_ = std::make_shared<platform::Window>(1.0);
        screen_ = std::make_shared<mapViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        screen_->mapView()->setRegion(region, false);
        // The benchmark starts each update itself.
        platform::NotificationCenter::defaultCenter().removeObservers(
            screen_.get(), kLiveDataJsonUpdatedNotification);
        parse(replies_.first);
        update();
        feed();
    }
    ~TrafficScreen() {
        screen_.reset();
        window_.reset();
        platform::RunLoop::main().runUntilIdle();
        platform::setHttpTransport(nullptr);
        platform::overrideDevice(std::nullopt);
        platform::setClock(nullptr);
    }

    // Parses the other reply than last time into the table.
    void parseNext() {
        second_ = !second_;
        parse(second_ ? replies_.second : replies_.first);
    }
    void update() {
        screen_->liveDataDidUpdate();
        platform::RunLoop::main().runUntilIdle();
    }
    // Feeds the visible map as far as it goes, as the feed timer does between updates.
    void feed() {
        for (int step = 0; step < kFeedSteps; ++step)
            screen_->addAdditionalAnnotations();
    }
    mapViewController& screen() { return *screen_; }

private:
    // Enough feed steps to fill the view up to its maximum.
    static constexpr int kFeedSteps = 8;

    static void parse(const std::string& bytes) {
        auto& liveData = ksLiveDataManager::sharedInstance();
        liveData.setMainDictionary(readLiveDataReply(std::string(bytes)).rows);
        liveData.parseLiveData(false, true);
        platform::RunLoop::main().runUntilIdle();
    }

    const kxbench::GlobalReplies& replies_;
    platform::ManualClock clock_{1'700'000'000.0};
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<mapViewController> screen_;
    bool second_ = false;
};

// From the update's start to its last position batch; 3% of the aircraft change each time. The
// main thread's CPU time is reported on its own, with the aircraft in view and on the visible
// map.
void BM_DataUpdate(benchmark::State& state, const platform::CoordinateRegion& region) {
    TrafficScreen traffic(static_cast<int>(state.range(0)), region);
    double mainSeconds = 0;
    double shownBefore = 0;
    for (auto _ : state) {
        state.PauseTiming();
        traffic.parseNext();
        traffic.feed();
        shownBefore += static_cast<double>(traffic.screen().mapView()->annotations().size());
        state.ResumeTiming();
        const double cpu = threadCpuSeconds();
        traffic.update();
        mainSeconds += threadCpuSeconds() - cpu;
    }
    state.counters["main_ms"] =
        benchmark::Counter(mainSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["in_view"] = traffic.screen().visiblePlaneCount();
    state.counters["on_visible_map"] = shownBefore / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_DataUpdate, world, kWorld)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataUpdate, busy_area, kBusyArea)->Arg(20000)->Unit(benchmark::kMillisecond);

// One feed step with every aircraft in view (the grid case), the visible map emptied again
// between steps.
void BM_FeedStep(benchmark::State& state) {
    TrafficScreen traffic(static_cast<int>(state.range(0)), kWorld);
    auto& map = *traffic.screen().mapView();
    for (auto _ : state) {
        state.PauseTiming();
        const auto fed = map.annotations();
        map.removeAnnotations(fed);
        state.ResumeTiming();
        traffic.screen().addAdditionalAnnotations();
    }
}
BENCHMARK(BM_FeedStep)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

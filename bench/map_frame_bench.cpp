// Frames of the map screen at scale 2 over the hybrid map: one while 100 markers glide (the
// tiles cached), one after a 10-point pan (only the newly uncovered tiles rendered), and one
// tile of a long flight track.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "map/QUILOverlayLine.h"
#include "map/QUILOverlayLineView.h"
#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/device.h"
#include "platform/foundation/large_buffers.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image_catalog.h"
#include "platform/map/map_tile_sources.h"
#include "platform/net/recording_transport.h"
#include "platform/ui/animator.h"
#include "platform/ui/view_animation.h"
#include "platform/ui/window.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"

namespace {

const char* const kTypes[] = {"B744", "A320", "B738", "E190", "C172", "GLF4", "MD11", "A388"};
constexpr platform::CoordinateRegion kLondon{{51.5, -0.1}, {3.0, 3.0}};
constexpr double kFrame = 1.0 / 60.0;

// The map screen shown at scale 2 over the hybrid map, on a stopped clock that the benchmark
// moves itself (so no timer cuts in), with aircraft placed on the visible map by hand.
class HybridScreen {
public:
    HybridScreen() {
        // As the program does at start-up.
        platform::returnLargeBuffersWhenFreed();
        platform::RunLoop::main().reset();
        platform::setClock(&clock_);
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.modelIdentifier = "iPhone4,1";
        device.screenScale = 2.0;
        platform::overrideDevice(device);
        platform::setHttpTransport(std::make_shared<platform::RecordingTransport>());
        platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
        ksSettingsManager::sharedInstance().setShowFlightNo(1);
        registerMapScreenLayout();
        window_ = std::make_shared<platform::Window>(2.0);
        screen_ = std::make_shared<mapViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        map().setRegion(kLondon, false);
        map().setMapType(platform::MapType::hybrid);
    }
    ~HybridScreen() {
        screen_.reset();
        window_.reset();
        platform::RunLoop::main().reset();
        platform::setHttpTransport(nullptr);
        platform::overrideDevice(std::nullopt);
        platform::setClock(nullptr);
    }
    HybridScreen(const HybridScreen&) = delete;
    HybridScreen& operator=(const HybridScreen&) = delete;

    std::shared_ptr<QUILPlane> addPlane(int i, platform::Coordinate at) {
        auto plane = std::make_shared<QUILPlane>(
            "b" + std::to_string(100000 + i),
            PlaneRow(
                platform::Json::array({kTypes[i % 8], "EGLL-KJFK", "G-" + std::to_string(i),
                                       "BA" + std::to_string(i), at.latitude, at.longitude, 30000,
                                       (i * 37) % 360, 420, 1'700'000'000, "7000", 0, ""})));
        plane->setUp();
        plane->setAddedAsAnnotation(true);
        map().addAnnotation(plane);
        return plane;
    }

    ksMapView& map() { return *screen_->mapView(); }
    platform::Window& window() { return *window_; }
    platform::ManualClock& clock() { return clock_; }

private:
    platform::ManualClock clock_{1'700'000'000.0};
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<mapViewController> screen_;
};

void reportTiles(benchmark::State& state, const platform::TileStatistics& before,
                 const platform::TileStatistics& after) {
    state.counters["tiles_rendered_per_frame"] =
        benchmark::Counter(static_cast<double>(after.tilesRendered - before.tilesRendered) /
                           static_cast<double>(state.iterations()));
    state.counters["tiles_held"] = static_cast<double>(after.tilesHeld);
    state.counters["tile_cache_MiB"] = static_cast<double>(after.bytesHeld) / (1024.0 * 1024.0);
}

// One frame 1/60 s further into the glides of every marker in view, the tiles cached. The
// markers glide a fifth of a degree and back, a second each way.
void BM_GlideFrame(benchmark::State& state) {
    HybridScreen scene;
    std::vector<std::shared_ptr<QUILPlane>> planes;
    const auto markers = static_cast<int>(state.range(0));
    for (int i = 0; i < markers; ++i) {
        planes.push_back(
            scene.addPlane(i, {kLondon.center.latitude - 1.2 + 2.4 * (i % 10) / 10.0,
                               kLondon.center.longitude - 0.9 + 1.8 * (i / 10) / 10.0}));
    }
    scene.window().renderCompleteFrame();
    double way = 0.2;
    const auto startGlides = [&] {
        for (const auto& plane : planes) {
            const auto at = plane->coordinate();
            platform::ViewAnimation::animate(
                1.0, 0.0, platform::kViewAnimationOptionAllowUserInteraction, [&] {
                    plane->updateLocation({at.latitude, at.longitude + way});
                });
        }
        way = -way;
    };
    const auto before = scene.map().tileStatistics();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) {
            state.PauseTiming();
            startGlides();
            state.ResumeTiming();
        }
        scene.clock().advance(kFrame);
        benchmark::DoNotOptimize(scene.window().renderFrame());
    }
    reportTiles(state, before, scene.map().tileStatistics());
    for (const auto& plane : planes)
        scene.map().removeAnnotation(plane);
}
BENCHMARK(BM_GlideFrame)->Arg(100)->Unit(benchmark::kMillisecond);

// One frame after the map has moved 10 points east, with the tiles it uncovers rendered before
// the frame is drawn (as a screenshot waits for them); 100 markers in view throughout. The pan
// runs on for 8,000 points, far enough that the tiles it started on have left the cache, then
// starts over.
void BM_PanFrame(benchmark::State& state) {
    HybridScreen scene;
    constexpr int kStepsPerRun = 800;
    constexpr double kStep = 10.0;
    const double degreesPerPoint = kLondon.span.longitudeDelta / 320.0;
    const double runDegrees = kStepsPerRun * kStep * degreesPerPoint;
    // A hundred markers to every screen's width of the strip the pan crosses.
    const int markers = static_cast<int>(100 * (runDegrees / kLondon.span.longitudeDelta + 1));
    for (int i = 0; i < markers; ++i) {
        scene.addPlane(i, {kLondon.center.latitude - 1.2 + 2.4 * (i % 10) / 10.0,
                           kLondon.center.longitude - 1.5 + (runDegrees + 3.0) * i / markers});
    }
    scene.window().renderCompleteFrame();
    const auto before = scene.map().tileStatistics();
    int step = 0;
    for (auto _ : state) {
        if (++step % kStepsPerRun == 0) {
            state.PauseTiming();
            scene.map().setRegion(kLondon, false);
            scene.window().renderCompleteFrame();
            state.ResumeTiming();
        }
        auto& map = scene.map();
        map.setCenterCoordinate(map.convertPoint({160 + kStep, 240}), false);
        benchmark::DoNotOptimize(scene.window().renderCompleteFrame());
    }
    reportTiles(state, before, scene.map().tileStatistics());
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

// One tile at scale 2 of a track whose every point lies in the tile, 6 screen points from the
// last: rows of points back and forth across it, climbing through every height colour.
void BM_TrackTile(benchmark::State& state) {
    platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
    device.screenScale = 2.0;
    platform::overrideDevice(device);
    const auto count = static_cast<int>(state.range(0));
    constexpr double kMapPointsPerPoint = 1024.0;  // zoom level 10
    const platform::TileGrid grid{kMapPointsPerPoint};
    const platform::MapRect tile = grid.rectOf(512, 340);  // over the Sahara
    std::vector<platform::Coordinate> points;
    std::vector<platform::Json> heights;
    const double step = 6.0 * kMapPointsPerPoint;
    const int perRow = static_cast<int>(tile.size.width / step) - 1;
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int along = row % 2 == 0 ? i % perRow : perRow - 1 - i % perRow;
        const double rowStep = tile.size.height / (count / perRow + 2);
        points.push_back(platform::coordinateForMapPoint(
            {tile.minX() + step * (along + 0.5), tile.minY() + rowStep * (row + 1)}));
        heights.emplace_back(43000.0 * i / count);
    }
    const platform::OverlayTileSource tiles(
        1, std::make_shared<QUILOverlayLineView>(
               std::make_shared<QUILOverlayLine>(points, std::move(heights))));
    for (auto _ : state)
        benchmark::DoNotOptimize(tiles.render(tile, 2.0));
    platform::overrideDevice(std::nullopt);
}
BENCHMARK(BM_TrackTile)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

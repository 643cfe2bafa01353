// One frame of the map screen with 300 aircraft markers in view, drawn headless at scale 1 and
// at scale 2, with every marker view redrawn (as after a settings change). The rotated images
// come from the marker cache after the first frame. The marker images are made at the screen
// scale of the first map screen in the process, so each scale is measured in a run of its own
// (--benchmark_filter=BM_DrawMarkers/300/2).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/device.h"
#include "platform/foundation/large_buffers.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image_catalog.h"
#include "platform/net/recording_transport.h"
#include "platform/ui/headless_screen.h"
#include "platform/ui/window.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"

namespace {

const char* const kTypes[] = {"B744", "A320", "B738", "E190", "C172", "GLF4", "MD11", "A388"};

void BM_DrawMarkers(benchmark::State& state) {
    const auto markers = static_cast<int>(state.range(0));
    const auto scale = static_cast<double>(state.range(1));
    // As the program does at start-up.
    platform::returnLargeBuffersWhenFreed();
    platform::ManualClock clock(1'700'000'000.0);  // stopped, so no timer cuts in
    platform::RunLoop::main().reset();
    platform::setClock(&clock);
    platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
    device.screenScale = scale;
    platform::overrideDevice(device);
    platform::setHttpTransport(std::make_shared<platform::RecordingTransport>());
    platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
    ksSettingsManager::sharedInstance().setShowFlightNo(1);
    registerMapScreenLayout();
    auto window = std::make_shared<platform::Window>(scale);
    auto screen = std::make_shared<mapViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    const platform::CoordinateRegion region{{51.5, -0.1}, {3.0, 3.0}};
    screen->mapView()->setRegion(region, false);

    for (int i = 0; i < markers; ++i) {
        const double lat = region.center.latitude - 1.2 + 2.4 * (i % 20) / 20.0;
        const double lon = region.center.longitude - 0.9 + 1.8 * (i / 20) / 15.0;
        auto plane = std::make_shared<QUILPlane>(
            "b" + std::to_string(100000 + i),
            PlaneRow(platform::Json::array({kTypes[i % 8], "EGLL-KJFK", "G-" + std::to_string(i),
                                            "BA" + std::to_string(i), lat, lon, 30000,
                                            (i * 37) % 360, 420, 1'700'000'000, "7000", 0, ""})));
        plane->setUp();
        screen->mapView()->addAnnotation(plane);
    }
    platform::HeadlessScreen headless(window);
    headless.renderToImage();  // the first frame fills the marker cache
    std::vector<std::shared_ptr<platform::AnnotationView>> views;
    for (const auto& annotation : screen->mapView()->annotations()) {
        if (auto view = screen->mapView()->viewForAnnotation(*annotation)) views.push_back(view);
    }
    for (auto _ : state) {
        for (const auto& view : views)
            view->setNeedsDisplay();
        benchmark::DoNotOptimize(headless.renderToImage());
    }
    state.counters["marker_views"] = static_cast<double>(views.size());
    views.clear();
    screen.reset();
    window.reset();
    platform::RunLoop::main().reset();
    platform::setHttpTransport(nullptr);
    platform::overrideDevice(std::nullopt);
    platform::setClock(nullptr);
}
BENCHMARK(BM_DrawMarkers)->Args({300, 1})->Args({300, 2})->Unit(benchmark::kMillisecond);

}  // namespace

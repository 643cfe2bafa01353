// One frame of the map screen with 300 aircraft markers in view, drawn headless. The rotated
// images come from the marker cache after the first frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "settings/ksSettingsManager.h"
#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image_catalog.h"
#include "platform/net/recording_transport.h"
#include "platform/ui/headless_screen.h"
#include "platform/ui/window.h"
#include "traffic/QUILPlane.h"

namespace {

const char* const kTypes[] = {"B744", "A320", "B738", "E190", "C172", "GLF4", "MD11", "A388"};

void BM_DrawMarkers(benchmark::State& state) {
    platform::ManualClock clock(1'700'000'000.0);  // stopped, so no timer cuts in
    platform::RunLoop::main().reset();
    platform::setClock(&clock);
    platform::setHttpTransport(std::make_shared<platform::RecordingTransport>());
    platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
    ksSettingsManager::sharedInstance().setShowFlightNo(1);
    registerMapScreenLayout();
    auto window = std::make_shared<platform::Window>(1.0);
    auto screen = std::make_shared<mapViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    const platform::CoordinateRegion region{{51.5, -0.1}, {3.0, 3.0}};
    screen->mapView()->setRegion(region, false);

    const auto markers = static_cast<int>(state.range(0));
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
    for (auto _ : state) {
        screen->mapView()->setNeedsDisplay();
        benchmark::DoNotOptimize(headless.renderToImage());
    }
    int drawn = 0;
    for (const auto& annotation : screen->mapView()->annotations()) {
        if (screen->mapView()->viewForAnnotation(*annotation)) ++drawn;
    }
    state.counters["marker_views"] = drawn;
    screen.reset();
    window.reset();
    platform::RunLoop::main().reset();
    platform::setHttpTransport(nullptr);
    platform::setClock(nullptr);
}
BENCHMARK(BM_DrawMarkers)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

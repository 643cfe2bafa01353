#pragma once

#include <memory>

#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/device.h"
#include "platform/graphics/image_catalog.h"
#include "platform/net/recording_transport.h"
#include "platform/ui/window.h"
#include "tests/support/loop_driver.h"

namespace kxtest {

// The map screen in a window of the given scale, on a driven loop, with the network replaced
// by a recording transport and the device facts by a phone's.
class MapScreenFixture {
public:
    explicit MapScreenFixture(double scale = 1.0, const char* model = "iPhone4,1") {
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.modelIdentifier = model;
        device.screenScale = scale;
        platform::overrideDevice(device);
        platform::setHttpTransport(transport);
        platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
        registerMapScreenLayout();
        window = std::make_shared<platform::Window>(scale);
        screen = std::make_shared<mapViewController>();
    }
    ~MapScreenFixture() {
        screen.reset();
        window.reset();
        driver.runUntilIdle();
        platform::setHttpTransport(nullptr);
        platform::overrideDevice(std::nullopt);
    }
    MapScreenFixture(const MapScreenFixture&) = delete;
    MapScreenFixture& operator=(const MapScreenFixture&) = delete;

    // Makes the screen the window's root and shows it, as the start-up does.
    void show() {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver.runUntilIdle();
    }

    LoopDriver driver;
    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<mapViewController> screen;
};

}  // namespace kxtest

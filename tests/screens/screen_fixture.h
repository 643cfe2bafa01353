#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/recording_transport.h"
#include "platform/ui/view_controller.h"
#include "screens/screen_layouts.h"
#include "tests/ui/ui_fixture.h"

namespace kxtest {

// A screen standing for the map in a shown window, to present the screens over, with the network
// replaced by a recording transport and the browser by a recorder that answers as told.
class ScreenTest : public UiTest {
protected:
    ScreenTest() {
        registerScreenLayouts();
        platform::setHttpTransport(transport);
    }
    ~ScreenTest() override { platform::setHttpTransport(nullptr); }

    void SetUp() override {
        window->setRootViewController(presenter);
        showWindow();
    }

    void present(std::shared_ptr<platform::ViewController> controller) {
        presenter->presentViewController(std::move(controller), true);
        driver.runUntilIdle();
    }

    platform::UrlOpener opener() {
        return [this](const std::string& url) {
            opened.push_back(url);
            return browserTakes;
        };
    }

    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::shared_ptr<platform::ViewController> presenter =
        std::make_shared<platform::ViewController>();
    std::vector<std::string> opened;
    bool browserTakes = true;
};

}  // namespace kxtest

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_log.h"
#include "platform/ui/finger.h"
#include "platform/ui/headless_screen.h"
#include "platform/ui/window.h"
#include "tests/support/loop_driver.h"

namespace kxtest {

// A window (scale 1 unless told) on a headless screen, the main loop on a manual clock, and a
// finger; the alert log starts empty.
class UiTest : public testing::Test {
protected:
    explicit UiTest(double scale = 1.0) : window(std::make_shared<platform::Window>(scale)) {
        platform::AlertLog::shared().clear();
    }
    ~UiTest() override { platform::AlertLog::shared().clear(); }

    void showWindow() {
        window->makeKeyAndVisible();
        driver.runUntilIdle();
    }

    LoopDriver driver;
    std::shared_ptr<platform::Window> window;
    platform::HeadlessScreen screen{window};
    platform::Finger finger{*window};
};

// Records events as words, in order.
struct EventLog {
    std::vector<std::string> events;
    void add(std::string event) { events.push_back(std::move(event)); }
    // The events since the last take().
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

}  // namespace kxtest

// The maker's message from the sample server presented over the map, through the program's
// own start-up, the network and the main thread, as a run of the program goes.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "map/mapViewController.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/user_defaults.h"
#include "screens/QuillaneUpdates.h"
#include "screens/WebViewController.h"
#include "screens/screen_layouts.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"
#include "tools/sample-server/sample_server.h"
#include "traffic/data_server.h"

namespace {

using platform::UserDefaults;

TEST(MessageAnnouncementTest, AHigherMessageOfTheSampleServerIsPresentedOverTheMap) {
    sample::SampleServer server({.port = 0, .aircraft = 20, .message = {.number = 15}});
    ASSERT_EQ(server.start(), std::nullopt);
    const std::string previousServer = dataServerBaseAddress();
    setDataServerBaseAddress(server.baseAddress());
    kxtest::FixedRoutes routes{kxtest::FixedRoutes::Network::reachable};
    kxtest::LoopDriver driver;
    registerMapScreenLayout();
    registerScreenLayouts();
    // A home that has seen message 14.
    UserDefaults::standard().setInteger(QuillaneUpdates::kLastMessageKey, 14);

    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunching());
        const auto presented = [&] {
            return std::dynamic_pointer_cast<WebViewController>(
                delegate.viewController()->presentedViewController());
        };
        ASSERT_TRUE(driver.runUntil([&] { return presented() != nullptr; }));
        driver.runUntilIdle();
        EXPECT_EQ(presented()->urlString(), server.baseAddress() + "/appmsg/news.html");
        EXPECT_FALSE(presented()->isHelp());
        EXPECT_EQ(UserDefaults::standard().integerForKey(QuillaneUpdates::kLastMessageKey), 15);

        // The next return to the foreground finds the same message, already seen.
        const auto page = presented();
        page->closePress();
        driver.runUntilIdle();
        delegate.willEnterForeground();
        driver.runUntilIdle();
        EXPECT_EQ(delegate.viewController()->presentedViewController(), nullptr);
    }
    driver.runUntilIdle();
    UserDefaults::standard().remove(QuillaneUpdates::kLastMessageKey);
    setDataServerBaseAddress(previousServer);
}

}  // namespace

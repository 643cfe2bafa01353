// The maker's message from the sample server to the map screen, through the program's own
// start-up, the network and the main thread, as a run of the program goes.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "screens/QuillaneUpdates.h"
#include "screens/screen_layouts.h"
#include "tests/support/fixed_routes.h"
#include "tests/support/loop_driver.h"
#include "tools/sample-server/sample_server.h"
#include "traffic/data_server.h"

namespace {

using platform::UserDefaults;

TEST(MessageAnnouncementTest, AHigherMessageOfTheSampleServerReachesTheMapScreen) {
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

    platform::LogCapture log;
    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunching());
        driver.runUntilIdle();
        EXPECT_EQ(
            log.count("Message page announced: " + server.baseAddress() + "/appmsg/news.html"), 1u);
        EXPECT_EQ(UserDefaults::standard().integerForKey(QuillaneUpdates::kLastMessageKey), 15);

        // The next return to the foreground finds the same message, already seen.
        delegate.willEnterForeground();
        driver.runUntilIdle();
        EXPECT_EQ(log.count("Message page announced: "), 1u);
    }
    driver.runUntilIdle();
    UserDefaults::standard().remove(QuillaneUpdates::kLastMessageKey);
    setDataServerBaseAddress(previousServer);
}

}  // namespace

// The maker's message pages over the map, on the manual clock: at once, or once the screen
// shown over the map has gone.

#include <gtest/gtest.h>

#include "map/mapViewController.h"
#include "map/map_notifications.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "screens/WebViewController.h"
#include "screens/favouritesViewController.h"
#include "tests/mapdisplay/map_toolbar_fixture.h"

namespace {

using platform::NotificationCenter;

// Loopback addresses, so loading a page does not reach past this machine. They differ so that a
// test can tell which of two announced pages is up.
constexpr const char* kFirstPage = "http://127.0.0.1:9/appmsg/first.html";
constexpr const char* kSecondPage = "http://127.0.0.1:9/appmsg/second.html";

class MapMessagePageTest : public kxtest::MapToolbarTest {
protected:
    void SetUp() override { fixture.show(); }

    // Announces a page as the message checker does, from another thread's hand-over to main.
    void announce(const std::string& address) {
        NotificationCenter::defaultCenter().post(kMessagingNotification, nullptr, address);
    }
    // Null both when nothing is presented and when the presented screen is of another kind, so
    // asserting on it checks for a page and not merely for some screen.
    std::shared_ptr<WebViewController> pageShown() {
        return std::dynamic_pointer_cast<WebViewController>(screen().presentedViewController());
    }
    // Uses the page unchecked, so a test asserts pageShown() first. The settling also gives a
    // waiting page the time to come up.
    void closePage() {
        pageShown()->closePress();
        settle();
    }
};

TEST_F(MapMessagePageTest, AnAnnouncedPageIsPresentedOverTheMap) {
    announce(kFirstPage);
    settle();
    const auto page = pageShown();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->urlString(), kFirstPage);
    EXPECT_FALSE(page->isHelp());
    EXPECT_EQ(page->modalTransitionStyle(), platform::ModalTransitionStyle::coverVertical);
    EXPECT_FALSE(screen().isVisible());
    closePage();
    EXPECT_EQ(screen().presentedViewController(), nullptr);
}

TEST_F(MapMessagePageTest, APageAnnouncedWhileTheBookmarksAreShownWaitsForTheMap) {
    platform::LogCapture log;
    tap(*screen().topToolbar(), topItem(3));
    settle();
    const auto bookmarks = std::dynamic_pointer_cast<platform::NavigationController>(
        screen().presentedViewController());
    ASSERT_TRUE(bookmarks);

    announce(kFirstPage);
    // Far longer than the 0.4 s of settle(), so a page that merely came late, or was tried again
    // on a timer, would show up here.
    fixture.driver.advance(30.0);  // the map's timers and the live data go on meanwhile
    EXPECT_EQ(screen().presentedViewController(), bookmarks);
    EXPECT_EQ(log.count("Present:"), 0u) << "not refused: waiting";

    // The presented controller only wraps the bookmarks screen, and the close button belongs to
    // the screen on top of it.
    const auto favourites =
        std::dynamic_pointer_cast<favouritesViewController>(bookmarks->topViewController());
    favourites->closeButtonPress();
    settle();
    ASSERT_TRUE(pageShown());
    EXPECT_EQ(pageShown()->urlString(), kFirstPage);
}

TEST_F(MapMessagePageTest, PagesAnnouncedWhileCoveredFollowEachOtherInOrder) {
    // No settling follows, so the first announcement falls within the 0.35 s dissolve; the second
    // comes once the bookmarks stand still. Both have to queue.
    screen().favPress();
    announce(kFirstPage);  // delivered while the bookmarks are still coming in
    settle();
    announce(kSecondPage);
    fixture.driver.advance(5.0);
    screen().closeVC();
    settle();
    ASSERT_TRUE(pageShown());
    EXPECT_EQ(pageShown()->urlString(), kFirstPage);
    // Closing the first page is what brings up the second; no new announcement is made.
    closePage();
    ASSERT_TRUE(pageShown());
    EXPECT_EQ(pageShown()->urlString(), kSecondPage);
    closePage();
    EXPECT_EQ(screen().presentedViewController(), nullptr);
}

TEST_F(MapMessagePageTest, AnAnnouncementWithoutAnAddressShowsNothing) {
    platform::LogCapture log;
    NotificationCenter::defaultCenter().post(kMessagingNotification);
    settle();
    // The log line checked next shows that the announcement did arrive and was turned down, rather
    // than never delivered.
    EXPECT_EQ(screen().presentedViewController(), nullptr);
    EXPECT_TRUE(log.contains("without its address"));
}

}  // namespace

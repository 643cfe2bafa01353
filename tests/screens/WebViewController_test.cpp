/*
 * Drives the web page screen with a simulated finger, clock and network, and checks when its close
 * button works and which addresses it loads itself. A test keeps the result of open() in page,
 * where closeEnabled() looks for it. Requests are answered by their index in the transport, in the
 * order the screen sent them. The page load and a timer act on the button independently; message
 * mode and help mode differ in the timer's delay and in where tapped links go.
 */
#include "screens/WebViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/net_error.h"
#include "platform/ui/web_resource.h"
#include "tests/screens/screen_fixture.h"

namespace {

using platform::WebNavigationType;
using Type = WebNavigationType;

constexpr const char* kMessage = "http://m.example/appmsg/news.html";
constexpr const char* kHelp = "http://d.example/APPAPI/help/helpnav.asp?lang=en";

// A page whose first 100 points are one link.
std::string pageLinkingTo(const std::string& href) {
    // The address goes in as it stands, so it must hold no double quote. With no margin and block
    // display the link starts at the page's top edge, so a tap at {160, 50} meets it.
    return "<html><body style=\"margin:0\"><a href=\"" + href +
           "\" style=\"display:block;height:100px\">Next</a></body></html>";
}

class WebPageScreenTest : public kxtest::ScreenTest {
protected:
    std::shared_ptr<WebViewController> open(const std::string& url, bool help) {
        // Address and mode go in before the screen is presented, because presenting it starts the
        // load and the button's timer. The new screen is returned, not stored, so the caller must
        // put it in page.
        auto made = std::make_shared<WebViewController>(WebViewController::kLayoutName, opener());
        made->setUrlString(url);
        made->setIsHelp(help);
        present(made);
        return made;
    }
    bool closeEnabled() const { return page->closeButton()->isEnabled(); }
    void answerPage(std::size_t index, const std::string& body) {
        transport->respond(index, 200, "text/html", body);
        // The reply reaches the screen through the loop, so the loop has to run before the button
        // or the page is checked.
        driver.runUntilIdle();
    }

    std::shared_ptr<WebViewController> page;
};

TEST_F(WebPageScreenTest, TheCloseButtonFollowsTheLastOfItsThreeEventsInAnyOrder) {
    page = open(kMessage, false);
    enum class Event { start, loaded, failed, timer };
    const auto apply = [&](Event event) {
        platform::WebView& view = *page->webView();
        switch (event) {
            case Event::start:
                return page->didStartLoad(view);
            case Event::loaded:
                return page->didFinishLoad(view);
            case Event::failed:
                return page->didFailLoad(
                    view, platform::webError(platform::WebErrorCode::cancelled, "x"));
            case Event::timer:
                return page->enableButton();
        }
    };
    for (const Event end : {Event::loaded, Event::failed}) {
        // A load ends in success or failure, so each end gets its own six orders of three events.
        // Start, timer, loaded must leave the button on; loaded, timer, start must leave it off.
        std::vector<Event> order{Event::start, end, Event::timer};
        // next_permutation stops at the highest order, so the walk has to begin at the lowest,
        // which follows the order of the enumerators.
        std::sort(order.begin(), order.end());
        do {
            for (const Event event : order)
                apply(event);
            EXPECT_EQ(closeEnabled(), order.back() != Event::start);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(WebPageScreenTest, AMessageCanBeClosedTenSecondsAfterTheViewLoaded) {
    page = open(kMessage, false);
    ASSERT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(transport->request(0).url(), kMessage);
    EXPECT_FALSE(closeEnabled());
    // Stops a hundredth of a second short of the delay, then covers the rest, which pins the
    // moment the button comes on. The page is never answered here, so the timer has to enable it.
    driver.advance(WebViewController::kCloseButtonDelay - 0.01);
    EXPECT_FALSE(closeEnabled());
    ASSERT_TRUE(page->buttonTimer());
    driver.advance(0.01);
    EXPECT_TRUE(closeEnabled());
    EXPECT_FALSE(page->buttonTimer());
}

TEST_F(WebPageScreenTest, AMessageCanBeClosedOnceItHasLoaded) {
    page = open(kMessage, false);
    driver.advance(3.0);
    answerPage(0, "<p>News</p>");
    EXPECT_TRUE(closeEnabled());
    EXPECT_TRUE(page->buttonTimer());  // still to fire, at 10 s
}

TEST_F(WebPageScreenTest, HelpCanBeClosedAtOnceAndEveryLinkOpensInside) {
    page = open(kHelp, true);
    EXPECT_TRUE(closeEnabled());  // the timer fired on the loop's first turn
    EXPECT_FALSE(page->buttonTimer());
    answerPage(0, pageLinkingTo("https://elsewhere.example/"));
    finger.tap({160, 50});
    driver.runUntilIdle();
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(transport->requestCount(), 2u);
    EXPECT_EQ(transport->request(1).url(), "https://elsewhere.example/");
    EXPECT_FALSE(closeEnabled());  // while the page loads
    answerPage(1, "<p>Elsewhere</p>");
    EXPECT_TRUE(closeEnabled());
}

TEST_F(WebPageScreenTest, AMessagesWebLinksGoToTheBrowserAndTheRestLoadInside) {
    page = open(kMessage, false);
    struct Case {
        const char* url;
        Type type;
        bool browserTakes;
        bool loadsInside;
        bool offered;
    };
    // The browser is offered an address when a link was clicked and the address begins with http
    // or https in lower case. In the rows where it is not offered, browserTakes stays true to show
    // that its answer plays no part.
    const Case cases[] = {
        {"https://www.example.com/", Type::linkClicked, true, false, true},
        {"http://www.example.com/", Type::linkClicked, true, false, true},
        {"http://www.example.com/", Type::linkClicked, false, true, true},  // browser fails
        {"HTTP://www.example.com/", Type::linkClicked, true, true, false},  // case counts
        {"mailto:pilot@example.com", Type::linkClicked, true, true, false},
        {"http://www.example.com/", Type::other, true, true, false},
        {"http://www.example.com/", Type::backForward, true, true, false},
        {"http://www.example.com/", Type::formSubmitted, true, true, false},
        {"http://www.example.com/", Type::reload, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + std::to_string(static_cast<int>(c.type)));
        opened.clear();
        browserTakes = c.browserTakes;
        EXPECT_EQ(page->shouldStartLoad(*page->webView(), c.url, c.type), c.loadsInside);
        EXPECT_EQ(opened, c.offered ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
}

TEST_F(WebPageScreenTest, ATappedWebLinkInAMessageLeavesTheScreenOnItsPage) {
    page = open(kMessage, false);
    answerPage(0, pageLinkingTo("https://www.example.com/more"));
    finger.tap({160, 50});
    driver.runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.com/more"});
    EXPECT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(page->webView()->currentUrl(), kMessage);
    EXPECT_TRUE(closeEnabled());
}

TEST_F(WebPageScreenTest, AFailedLoadLeavesTheScreenClosableInEitherMode) {
    for (const bool help : {false, true}) {
        SCOPED_TRACE(help ? "help" : "message");
        opened.clear();
        // The transport keeps counting through both passes: the first uses requests 0 and 1, the
        // second 2 and 3.
        const std::size_t first = transport->requestCount();
        page = open(kMessage, help);
        answerPage(first, pageLinkingTo("http://www.example.com/more"));
        driver.advance(WebViewController::kCloseButtonDelay);
        // The browser cannot take the link, so the screen loads it, and the load fails after
        // the close button's timer has done its part.
        browserTakes = false;
        finger.tap({160, 50});
        driver.runUntilIdle();
        ASSERT_EQ(transport->requestCount(), first + 2);
        EXPECT_FALSE(closeEnabled());
        transport->fail(first + 1,
                        platform::netError(platform::NetErrorCode::cannotConnect, "No server"));
        driver.runUntilIdle();
        EXPECT_TRUE(closeEnabled());
        page->closePress();
        driver.runUntilIdle();
    }
}

TEST_F(WebPageScreenTest, AnAddressThatCannotBeLoadedShowsNoPageAndCanBeClosed) {
    page = open("not an address", false);
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_TRUE(closeEnabled());
    // The timer is still waiting, so it was not what enabled the button.
    EXPECT_TRUE(page->buttonTimer());
}

TEST_F(WebPageScreenTest, ClosingStopsATimerThatHasNotFiredAndTakesTheScreenAway) {
    page = open(kMessage, false);
    // The test holds the timer itself so that it can still ask it after the screen is closed.
    const auto timer = page->buttonTimer();
    ASSERT_TRUE(timer);
    page->closePress();
    // Checked before the loop runs, so closePress() has to stop the timer itself.
    EXPECT_FALSE(timer->isValid());
    driver.runUntilIdle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // Closed after the timer fired: there is no timer left to stop.
    page = open(kMessage, false);
    driver.advance(WebViewController::kCloseButtonDelay);
    EXPECT_FALSE(page->buttonTimer());
    page->closePress();
    driver.runUntilIdle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(WebPageScreenTest, BackAndForwardDoNothingWithoutHistoryThatWayAndStepThroughIt) {
    page = open(kHelp, true);
    // A relative address, resolved against the help page's own: map.asp takes the place of
    // helpnav.asp in the same folder.
    answerPage(0, pageLinkingTo("map.asp?lang=en"));
    page->goBack();
    page->goForward();
    driver.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1u);
    finger.tap({160, 50});
    answerPage(1, "<p>The map</p>");
    page->goBack();
    driver.runUntilIdle();
    // Going back asks the network again: request 0 was the help page, 1 the map, and 2 is the help
    // page once more.
    ASSERT_EQ(transport->requestCount(), 3u);
    EXPECT_EQ(transport->request(2).url(), kHelp);
}

TEST_F(WebPageScreenTest, TurnsWithTheDevice) {
    page = std::make_shared<WebViewController>();
    for (auto orientation : {platform::InterfaceOrientation::portrait,
                             platform::InterfaceOrientation::portraitUpsideDown,
                             platform::InterfaceOrientation::landscapeLeft,
                             platform::InterfaceOrientation::landscapeRight}) {
        EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(orientation));
    }
}

}  // namespace

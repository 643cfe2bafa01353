/*
 * Takes a web view through loads, history steps, images and touches, with a recording transport
 * standing in for the network. A typical test starts a navigation, lets queued work run, answers a
 * request by its index and compares the delegate's calls, logged as words. Taking the log empties
 * it, so each check covers only what happened since the last one. Indexes count every request of a
 * test in order, pages and images alike. The limits on replies are checked on pageOf and imageOf
 * directly, without a load.
 */
#include "platform/ui/web_view.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/net/net_error.h"
#include "platform/ui/web_resource.h"
#include "tests/ui/web_view_fixture.h"

namespace platform {
namespace {

using Events = std::vector<std::string>;
using State = RecordingTransport::State;

// Both pages sit in the same directory, so a relative link such as other.html leads from one to
// the other.
constexpr const char* kHelp = "http://h.example/help/start.html";
constexpr const char* kOther = "http://h.example/help/other.html";

// A page whose first 100 points are one link.
std::string pageLinkingTo(const std::string& href) {
    // No margin and a block 100px high make the link fill the top of the page: a tap at y 50 hits
    // it and one at y 300 misses.
    return "<html><body style=\"margin:0\"><a href=\"" + href +
           "\" style=\"display:block;height:100px\">Next</a></body></html>";
}

std::string code(WebErrorCode error) {
    return std::to_string(static_cast<int>(error));
}

class WebViewLoadTest : public kxtest::WebViewTest {};

TEST_F(WebViewLoadTest, ALoadIsDecidedAtOnceAndReportedOnLaterTurns) {
    webView->loadRequest(kHelp);
    // The log is read before the queue has run, which shows that the delegate is asked inside
    // loadRequest itself. The view already counts as loading, though the start is reported only on
    // a later turn.
    EXPECT_EQ(events->log.take(), Events{std::string("decide other ") + kHelp});
    EXPECT_TRUE(webView->isLoading());
    driver.runUntilIdle();
    EXPECT_EQ(events->log.take(), Events{"start"});
    ASSERT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(transport->request(0).method(), "GET");
    EXPECT_EQ(transport->request(0).url(), kHelp);

    answer(0, "<p>Help</p>");
    EXPECT_EQ(events->log.take(), Events{"finish"});
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->currentUrl(), kHelp);
}

TEST_F(WebViewLoadTest, ALoadTheDelegateTurnsDownIsNeverSent) {
    events->allow = false;
    webView->loadRequest(kHelp);
    driver.runUntilIdle();
    // The decision stands alone in the log: a load turned down reports neither a start nor a
    // failure.
    EXPECT_EQ(events->log.take(), Events{std::string("decide other ") + kHelp});
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebViewLoadTest, OnlyHttpAndHttpsAddressesInLowerCaseAreFetched) {
    // A page is loaded first, so that the request count of 1 and the unchanged address at the end
    // show that a refused address is neither sent nor put in place of the page.
    webView->loadRequest(kHelp);
    answer(0, "<p>Help</p>");
    events->log.take();
    for (const char* url : {"HTTP://h.example/", "Https://h.example/", "ftp://h.example/f",
                            "mailto:pilot@example.com", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(url);
        webView->loadRequest(url);
        driver.runUntilIdle();
        EXPECT_EQ(events->log.take(), (Events{std::string("decide other ") + url,
                                              "fail " + code(WebErrorCode::unsupportedUrl)}));
    }
    EXPECT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(webView->currentUrl(), kHelp);
}

// History steps fetch their page again, so each one uses up a request index: 0 is the first page,
// 1 the link, 2 back, 3 forward, 4 back again and 5 the third page.
TEST_F(WebViewLoadTest, ATappedLinkAndTheHistoryStepsAreNavigationsOfTheirKinds) {
    webView->loadRequest(kHelp);
    answer(0, pageLinkingTo("other.html"));
    events->log.take();
    EXPECT_FALSE(webView->canGoBack());
    webView->goBack();  // nothing to go back to
    EXPECT_TRUE(events->log.take().empty());

    finger.tap({160, 50});
    EXPECT_EQ(events->log.take(), Events{std::string("decide link ") + kOther});
    answer(1, pageLinkingTo("start.html"));
    EXPECT_EQ(webView->currentUrl(), kOther);
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
    events->log.take();

    webView->goBack();
    EXPECT_EQ(events->log.take(), Events{std::string("decide history ") + kHelp});
    answer(2, pageLinkingTo("other.html"));
    EXPECT_EQ(webView->currentUrl(), kHelp);
    EXPECT_TRUE(webView->canGoForward());
    events->log.take();
    webView->goForward();
    EXPECT_EQ(events->log.take(), Events{std::string("decide history ") + kOther});
    answer(3, pageLinkingTo("start.html"));
    EXPECT_EQ(webView->currentUrl(), kOther);

    // A new page after going back drops the pages ahead.
    webView->goBack();
    answer(4, pageLinkingTo("third.html"));
    // The view stands on the first of two history entries. Following a link from there replaces
    // the second, leaving start.html at 0 and third.html at 1 as the current one.
    finger.tap({160, 50});
    answer(5, "<p>Third</p>");
    EXPECT_EQ(webView->currentUrl(), "http://h.example/help/third.html");
    EXPECT_FALSE(webView->canGoForward());
    EXPECT_EQ(webView->history().page(0), kHelp);
    EXPECT_EQ(*webView->history().current(), 1u);
}

TEST_F(WebViewLoadTest, ATapOffAnyLinkFollowsNothing) {
    webView->loadRequest(kHelp);
    answer(0, pageLinkingTo("other.html"));
    events->log.take();
    finger.tap({160, 300});
    driver.runUntilIdle();
    EXPECT_TRUE(events->log.take().empty());
    EXPECT_EQ(transport->requestCount(), 1u);
}

// A page enters the history only once it has loaded, so after the failure there is still nothing
// to go back to.
TEST_F(WebViewLoadTest, AFailedLoadLeavesThePageShownAndItsHistory) {
    webView->loadRequest(kHelp);
    answer(0, "<p>Help</p>");
    webView->loadRequest(kOther);
    driver.runUntilIdle();
    events->log.take();
    transport->fail(1, netError(NetErrorCode::cannotConnect, "Could not connect to the server"));
    driver.runUntilIdle();
    EXPECT_EQ(events->log.take(),
              Events{"fail " + std::to_string(static_cast<int>(NetErrorCode::cannotConnect))});
    EXPECT_EQ(webView->currentUrl(), kHelp);
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebViewLoadTest, AnErrorPageIsAPageToo) {
    webView->loadRequest(kHelp);
    driver.runUntilIdle();
    events->log.take();
    // Responds directly because answer() sends status 200. A page is shown whatever this 404 says,
    // whereas imageOf refuses a picture that comes with one.
    transport->respond(0, 404, "text/html", "<h1>Not here</h1>");
    driver.runUntilIdle();
    EXPECT_EQ(events->log.take(), Events{"finish"});
    EXPECT_EQ(webView->currentUrl(), kHelp);
}

TEST_F(WebViewLoadTest, ANewNavigationCancelsTheLoadUnderWayBeforeItStarts) {
    webView->loadRequest(kHelp);
    webView->loadRequest(kOther);
    driver.runUntilIdle();
    // Both decisions come at once, inside the calls. The first load still reports its start before
    // its cancellation, so the delegate sees a start for each load it allowed, followed by one
    // ending.
    EXPECT_EQ(events->log.take(),
              (Events{std::string("decide other ") + kHelp, std::string("decide other ") + kOther,
                      "start", "fail " + code(WebErrorCode::cancelled), "start"}));
    EXPECT_EQ(transport->state(0), State::cancelled);
    answer(1, "<p>Other</p>");
    EXPECT_EQ(events->log.take(), Events{"finish"});
    EXPECT_EQ(webView->currentUrl(), kOther);
}

TEST_F(WebViewLoadTest, TheLoadFinishesOnceEachImageHasArrivedOrBeenLeftOut) {
    webView->loadRequest(kHelp);
    // Five images give three requests: the repeated a.png shares one and the data: address needs
    // none. With the page itself that makes four.
    answer(0,
           "<img src=\"a.png\"><img src=\"/b.png\"><img src=\"https://c.example/c.png\">"
           "<img src=\"a.png\"><img src=\"data:image/png;base64,AAAA\">");
    events->log.take();
    // One request per image address, only for http and https ones.
    ASSERT_EQ(transport->requestCount(), 4u);
    EXPECT_EQ(transport->request(1).url(), "http://h.example/help/a.png");
    EXPECT_EQ(transport->request(2).url(), "http://h.example/b.png");
    EXPECT_EQ(transport->request(3).url(), "https://c.example/c.png");
    EXPECT_TRUE(webView->isLoading());

    // The three images end in three ways: one decodes, one fails and one arrives but is no
    // picture. The load finishes only after the last of them, and a lost image does not make it
    // fail.
    answer(1, kxtest::pngOf({40, 30}, Color::redColor(), Color::blueColor()), "image/png");
    transport->fail(2, netError(NetErrorCode::timedOut, "The request timed out"));
    driver.runUntilIdle();
    EXPECT_TRUE(events->log.take().empty());
    answer(3, "not a picture", "image/png");
    EXPECT_EQ(events->log.take(), Events{"finish"});
}

TEST_F(WebViewLoadTest, ImagesAreBoundedInNumberAndSize) {
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "<img src=\"i" + std::to_string(i) + ".png\">";
    webView->loadRequest(kHelp);
    answer(0, many);
    // One request for the page and 64 for images; the other 36 of the 100 are left out.
    EXPECT_EQ(transport->requestCount(), 1u + 64u);

    // A PNG whose header claims more than 4096 pixels a side is never decoded.
    std::string huge = kxtest::pngOf({4, 4}, Color::redColor(), Color::blueColor());
    // A PNG stores its width big-endian at byte 16, after the signature and the chunk's length and
    // type; 0x1001 is 4097. The length 4 is passed because the string begins with zero bytes. The
    // header no longer matches its checksum, so the logged size is what shows that the limit
    // caused the refusal.
    huge.replace(16, 4, std::string("\x00\x00\x10\x01", 4));  // width 4097
    LogCapture log;
    const auto image = imageOf(HttpResponse{200, "image/png", huge}, "http://h.example/huge.png");
    EXPECT_FALSE(image);
    EXPECT_TRUE(log.contains("4097 x 4 pixels"));
    EXPECT_FALSE(imageOf(HttpResponse{200, "image/png", std::string(kMaxImageBytes + 1, 'x')},
                         "http://h.example/big.png"));
    EXPECT_FALSE(imageOf(HttpResponse{404, "image/png",
                                      kxtest::pngOf({4, 4}, Color::redColor(), Color::blueColor())},
                         "http://h.example/gone.png"));
    // The same picture as in the 404 case, so the status alone decides between them.
    EXPECT_TRUE(imageOf(HttpResponse{200, "image/png",
                                     kxtest::pngOf({4, 4}, Color::redColor(), Color::blueColor())},
                        "http://h.example/fine.png"));
}

TEST_F(WebViewLoadTest, WhatAReplyShowsDependsOnItsSizeAndType) {
    struct Case {
        const char* name;
        std::string type;
        std::string body;
        // No value means that the reply is shown as a page.
        std::optional<WebErrorCode> error;
    };
    // A missing type counts as a page, and parameters after the type, such as a charset, do not
    // matter. The size limit is inclusive: a body of exactly kMaxPageBytes passes and one byte
    // more is refused.
    const Case cases[] = {
        {"HTML", "text/html; charset=utf-8", "<p>a</p>", std::nullopt},
        {"XHTML", "application/xhtml+xml", "<p>a</p>", std::nullopt},
        {"no type", "", "<p>a</p>", std::nullopt},
        {"plain text", "text/plain", "a < b & c", std::nullopt},
        {"a picture", "image/png", "x", WebErrorCode::cannotShowContent},
        {"JSON", "application/json", "{}", WebErrorCode::cannotShowContent},
        {"too large", "text/html", std::string(kMaxPageBytes + 1, ' '), WebErrorCode::pageTooLarge},
        {"just within", "text/html", std::string(kMaxPageBytes, ' '), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = pageOf(HttpResponse{200, c.type, c.body});
        if (c.error) {
            // Must stop the test on a mismatch, since std::get throws when the variant holds the
            // other type.
            ASSERT_TRUE(std::holds_alternative<Error>(page));
            EXPECT_EQ(std::get<Error>(page).code, static_cast<int>(*c.error));
        } else {
            EXPECT_TRUE(std::holds_alternative<std::string>(page));
        }
    }
    // Plain text becomes markup, so its special characters are escaped; otherwise the < would be
    // read as the start of a tag.
    EXPECT_EQ(std::get<std::string>(pageOf(HttpResponse{200, "text/plain", "a < b & c"})),
              "<pre>a &lt; b &amp; c</pre>");
}

TEST_F(WebViewLoadTest, ADragScrollsWithinThePage) {
    webView->loadRequest(kHelp);
    answer(0, "<div style=\"height:2000px\">tall</div>");
    // The fixture makes the view 436 points high, so this is the largest offset that still fills
    // it with page.
    const double bottom = webView->contentSize().height - 436;
    ASSERT_GT(bottom, 1000);
    // Moving the finger up by 300 points moves the page's offset down by as much, from 0 to 300.
    finger.drag({160, 400}, {160, 100});
    EXPECT_NEAR(webView->contentOffset().y, 300, 0.5);
    finger.drag({160, 100}, {160, 400});
    EXPECT_EQ(webView->contentOffset().y, 0);
    // Both axes are held to the page: y stops at the bottom, and x goes back to 0 as there is
    // nothing to scroll to sideways.
    webView->setContentOffset({500, 5000});
    EXPECT_EQ(webView->contentOffset(), (Point{0, bottom}));
}

TEST_F(WebViewLoadTest, ReportsForAWebViewThatIsGoneAreDropped) {
    webView->loadRequest(kHelp);
    // Both the window's and the fixture's reference must go for the view to be destroyed. The
    // delegate lives on in the fixture, so a report that still came through would show in the log;
    // not even the start of the load does.
    webView->removeFromSuperview();
    webView.reset();
    driver.runUntilIdle();
    transport->respond(0, 200, "text/html", "<p>late</p>");
    driver.runUntilIdle();
    EXPECT_EQ(events->log.take(), Events{std::string("decide other ") + kHelp});
}

}  // namespace
}  // namespace platform

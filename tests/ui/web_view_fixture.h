#pragma once

#include <memory>
#include <string>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/net/recording_transport.h"
#include "platform/ui/web_view.h"
#include "tests/ui/ui_fixture.h"

namespace kxtest {

// Records what a web view tells its delegate, as words, and answers its decisions.
struct WebViewEvents : platform::WebViewDelegate {
    EventLog log;
    bool allow = true;

    static const char* nameOf(platform::WebNavigationType type) {
        using T = platform::WebNavigationType;
        switch (type) {
            case T::linkClicked:
                return "link";
            case T::formSubmitted:
                return "form";
            case T::backForward:
                return "history";
            case T::reload:
                return "reload";
            case T::formResubmitted:
                return "form again";
            case T::other:
                break;
        }
        return "other";
    }
    bool shouldStartLoad(platform::WebView&, const std::string& url,
                         platform::WebNavigationType type) override {
        log.add(std::string("decide ") + nameOf(type) + " " + url);
        return allow;
    }
    void didStartLoad(platform::WebView&) override { log.add("start"); }
    void didFinishLoad(platform::WebView&) override { log.add("finish"); }
    void didFailLoad(platform::WebView&, const platform::Error& error) override {
        log.add("fail " + std::to_string(error.code));
    }
};

// A web view filling a shown window above a toolbar's room, its pages answered by the test
// through a recording transport.
class WebViewTest : public UiTest {
protected:
    WebViewTest() { platform::setHttpTransport(transport); }
    ~WebViewTest() override { platform::setHttpTransport(nullptr); }

    void SetUp() override {
        showWindow();
        window->addSubview(webView);
        webView->setDelegate(events);
    }

    // Answers request `index` with a page and lets the answer arrive.
    void answer(std::size_t index, const std::string& body, const std::string& type = "text/html") {
        transport->respond(index, 200, type, body);
        driver.runUntilIdle();
    }

    std::shared_ptr<platform::RecordingTransport> transport =
        std::make_shared<platform::RecordingTransport>();
    std::shared_ptr<platform::WebView> webView =
        std::make_shared<platform::WebView>(platform::Rect{0, 0, 320, 436});
    std::shared_ptr<WebViewEvents> events = std::make_shared<WebViewEvents>();
};

// The PNG of a picture of the given size in points, one colour with a square of another in it.
inline std::string pngOf(platform::Size size, platform::Color fill, platform::Color square) {
    platform::ImageCanvas canvas(size, 1.0);
    canvas.context().setFillColor(fill);
    canvas.context().fillRect({{0, 0}, size});
    canvas.context().setFillColor(square);
    canvas.context().fillRect({size.width / 4, size.height / 4, size.width / 2, size.height / 2});
    const auto bytes = canvas.image().pngData();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kxtest

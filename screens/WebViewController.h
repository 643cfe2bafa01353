#pragma once

#include <memory>
#include <string>

#include "platform/foundation/timer.h"
#include "platform/services/url_opener.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"

// The web page screen: one page in a web view, with back, forward and close buttons. In help
// mode every navigation stays in the screen and the close button comes on at once. Otherwise the
// page is a message of the maker's: a tapped http or https link goes to the system browser (and
// is loaded here when the browser cannot take it), and the close button comes on when a page has
// loaded or 10 seconds after the view loaded, whichever comes first. The close button goes off
// while a page loads and comes on again when it has loaded or failed. The presenter sets the
// page and the mode before presenting it; it dismisses itself. Main thread only.
class WebViewController final : public platform::ViewController, public platform::WebViewDelegate {
public:
    static constexpr const char* kLayoutName = "WebViewController";
    static constexpr double kCloseButtonDelay = 10.0;
    static constexpr double kHelpCloseButtonDelay = 0.0;

    explicit WebViewController(std::string layoutName = kLayoutName,
                               platform::UrlOpener opener = platform::desktopUrlOpener());

    const std::string& urlString() const { return urlString_; }
    void setUrlString(std::string url) { urlString_ = std::move(url); }
    bool isHelp() const { return isHelp_; }
    void setIsHelp(bool help) { isHelp_ = help; }

    // --- Outlets, connected by the screen's layout ---
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    void setWebView(std::shared_ptr<platform::WebView> view) { webView_ = std::move(view); }
    const std::shared_ptr<platform::BarButtonItem>& closeButton() const { return closeButton_; }
    void setCloseButton(std::shared_ptr<platform::BarButtonItem> item) {
        closeButton_ = std::move(item);
    }
    const std::shared_ptr<platform::BarButtonItem>& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<platform::BarButtonItem> item) {
        backButton_ = std::move(item);
    }
    const std::shared_ptr<platform::BarButtonItem>& forwardButton() const { return forwardButton_; }
    void setForwardButton(std::shared_ptr<platform::BarButtonItem> item) {
        forwardButton_ = std::move(item);
    }
    // The close button's timer while it has not fired.
    std::shared_ptr<platform::Timer> buttonTimer() const { return buttonTimer_.lock(); }

    // Starts the close button's timer and loads the page.
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(
        platform::InterfaceOrientation orientation) const override;

    // --- The web view's delegate ---
    bool shouldStartLoad(platform::WebView& webView, const std::string& url,
                         platform::WebNavigationType type) override;
    void didStartLoad(platform::WebView& webView) override;
    void didFinishLoad(platform::WebView& webView) override;
    void didFailLoad(platform::WebView& webView, const platform::Error& error) override;

    // The timer's step: the close button comes on.
    void enableButton();

    // --- Actions ---
    // Stops a timer that has not fired, then dismisses the screen.
    void closePress();
    void goBack();
    void goForward();

private:
    void setCloseEnabled(bool enabled);

    platform::UrlOpener opener_;
    std::string urlString_;
    bool isHelp_ = false;
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<platform::BarButtonItem> closeButton_;
    std::shared_ptr<platform::BarButtonItem> backButton_;
    std::shared_ptr<platform::BarButtonItem> forwardButton_;
    std::weak_ptr<platform::Timer> buttonTimer_;  // the run loop holds it
};

/*
 * Shows one web page and governs when the user may close it. The presenter sets the address and
 * mode first; viewDidLoad() then starts the close button's timer and the load. From there the
 * timer and the web view's load callbacks both switch the button through setCloseEnabled(), and
 * the latest call wins.
 */
#include "screens/WebViewController.h"

#include "platform/net/web_address.h"

WebViewController::WebViewController(std::string layoutName, platform::UrlOpener opener)
    : ViewController(std::move(layoutName)), opener_(std::move(opener)) {}

void WebViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double delay = isHelp_ ? kHelpCloseButtonDelay : kCloseButtonDelay;
    // The timer's block holds the screen weakly, so a pending timer does not keep a dismissed
    // screen alive.
    buttonTimer_ = platform::Timer::scheduled(
        delay, false,
        [weak = std::weak_ptr(std::static_pointer_cast<WebViewController>(shared_from_this()))](
            platform::Timer&) {
            if (auto screen = weak.lock()) screen->enableButton();
        });
    if (webView_) webView_->loadRequest(urlString_);
}

bool WebViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation) const {
    return true;
}

bool WebViewController::shouldStartLoad(platform::WebView&, const std::string& url,
                                        platform::WebNavigationType type) {
    if (isHelp_) return true;
    const std::string_view scheme = platform::urlScheme(url);
    // The opener's result is inverted: true means the browser took the link, so the load here is
    // refused. Navigations other than tapped links, such as the first load, stay in this view.
    if (type == platform::WebNavigationType::linkClicked &&
        (scheme == "http" || scheme == "https")) {
        // Kept here only when the browser cannot take it.
        return !opener_(url);
    }
    return true;
}

void WebViewController::didStartLoad(platform::WebView&) {
    setCloseEnabled(false);
}

void WebViewController::didFinishLoad(platform::WebView&) {
    setCloseEnabled(true);
}

void WebViewController::didFailLoad(platform::WebView&, const platform::Error&) {
    // Whatever failed, the user can always leave.
    setCloseEnabled(true);
}

void WebViewController::enableButton() {
    setCloseEnabled(true);
    buttonTimer_.reset();
}

void WebViewController::setCloseEnabled(bool enabled) {
    if (closeButton_) closeButton_->setEnabled(enabled);
}

void WebViewController::closePress() {
    // The lock yields null once the timer has been released, and then there is nothing to stop.
    if (auto timer = buttonTimer_.lock(); timer && timer->isValid()) timer->invalidate();
    dismissViewController(true);
}

void WebViewController::goBack() {
    if (webView_) webView_->goBack();
}

void WebViewController::goForward() {
    if (webView_) webView_->goForward();
}

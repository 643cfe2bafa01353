#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/net/http_transport.h"
#include "platform/ui/view.h"
#include "platform/ui/web_history.h"

namespace platform {

class HtmlDocument;
class MainThreadFetch;
class PanGestureRecognizer;
class WebView;

// How a load came about; the phone's values.
enum class WebNavigationType {
    linkClicked = 0,
    formSubmitted = 1,
    backForward = 2,
    reload = 3,
    formResubmitted = 4,
    other = 5,
};

// Decides on a web view's loads and hears how they go. The decision is asked in the call that
// starts the navigation; the reports come on a later turn of the main loop, in the order the
// loads went: a load that another takes the place of fails (cancelled) before the new one
// starts.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Whether the web view loads `url` itself; true unless the delegate says otherwise.
    virtual bool shouldStartLoad(WebView& /*webView*/, const std::string& /*url*/,
                                 WebNavigationType /*type*/) {
        return true;
    }
    virtual void didStartLoad(WebView& /*webView*/) {}
    // The page and its images have arrived (each image shown or left out).
    virtual void didFinishLoad(WebView& /*webView*/) {}
    virtual void didFailLoad(WebView& /*webView*/, const Error& /*error*/) {}
};

// A web page on the screen, shown by an HTML and CSS engine (see HtmlDocument) without a browser
// of its own: pages and their PNG images are fetched with the process's HTTP transport, only from
// http and https addresses (the schemes written in lower case) and within the bounds of
// web_resource.h. A tap on a link follows it; a drag scrolls. A page that fails to load leaves
// the one shown before. Forms are not shown, so nothing submits one. Made with std::make_shared.
// Main thread only.
class WebView : public View {
public:
    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Navigations: a page asked for (type other), a step through the history (backForward;
    // nothing when there is no page that way).
    void loadRequest(const std::string& url);
    void goBack();
    void goForward();

    bool canGoBack() const { return history_.canGoBack(); }
    bool canGoForward() const { return history_.canGoForward(); }
    bool isLoading() const { return load_ != nullptr; }
    // The address of the page shown, "" before the first one.
    std::string currentUrl() const;
    const WebHistory& history() const { return history_; }

    // Scrolling, in page coordinates: the offset is kept within the page.
    Point contentOffset() const { return offset_; }
    void setContentOffset(Point offset);
    Size contentSize() const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    void layoutSubviews() override;

private:
    struct Load;

    void navigate(const std::string& url, WebNavigationType type,
                  std::optional<std::size_t> historyIndex);
    void pageArrived(HttpResult reply);
    void imageArrived(const std::string& url, HttpResult reply);
    void finishIfComplete();
    void tapped(Point point);
    void panned(PanGestureRecognizer& pan);
    void relayout();
    // Tells the delegate on a later turn of the main loop, while this view lives.
    void report(std::function<void(WebViewDelegate&, WebView&)> tell);

    std::weak_ptr<WebViewDelegate> delegate_;
    WebHistory history_;
    std::unique_ptr<HtmlDocument> document_;
    std::unique_ptr<Load> load_;  // the load under way, if any
    std::vector<std::unique_ptr<MainThreadFetch>> imageFetches_;
    Point offset_;
    Point panStart_;
};

}  // namespace platform

/*
 * Runs one load at a time and shows its page. navigate() asks the delegate, drops the load under
 * way and fetches the page; pageArrived() builds the document, updates the history and starts the
 * image fetches; imageArrived() counts them down until finishIfComplete() ends the load. A
 * non-null load_ means a load is under way, while document_ keeps the earlier page until a new one
 * is accepted. The document works in page coordinates, so taps and drawing are shifted by offset_.
 */
#include "platform/ui/web_view.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/drawing_context.h"
#include "platform/net/main_thread_fetch.h"
#include "platform/net/web_address.h"
#include "platform/ui/html_document.h"
#include "platform/ui/pan_gesture_recognizer.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "platform/ui/web_resource.h"

namespace platform {

// A navigation from its start to the arrival of its page and of that page's images.
struct WebView::Load {
    std::string url;
    // Empty for a new page, which is then added to the history.
    std::optional<std::size_t> historyIndex;  // for a step through the history
    std::unique_ptr<MainThreadFetch> page;    // until the page arrives
    std::size_t imagesPending = 0;
};

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        [this](GestureRecognizer& tap) { tapped(tap.locationInView(this)); }));
    addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& pan) { panned(static_cast<PanGestureRecognizer&>(pan)); }));
}

// Defined here because the unique_ptr members need the full types of Load, HtmlDocument and
// MainThreadFetch to destroy them.
WebView::~WebView() = default;

std::string WebView::currentUrl() const {
    const auto current = history_.current();
    return current ? history_.page(*current) : std::string();
}

void WebView::loadRequest(const std::string& url) {
    navigate(url, WebNavigationType::other, std::nullopt);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // canGoBack() has made sure that the index is above 0, so the unsigned subtraction cannot
    // wrap.
    const std::size_t index = *history_.current() - 1;
    navigate(history_.page(index), WebNavigationType::backForward, index);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    const std::size_t index = *history_.current() + 1;
    navigate(history_.page(index), WebNavigationType::backForward, index);
}

void WebView::navigate(const std::string& url, WebNavigationType type,
                       std::optional<std::size_t> historyIndex) {
    // Asked before anything changes: a refusal leaves the load under way running. Without a
    // delegate the navigation goes ahead.
    if (auto delegate = delegate_.lock();
        delegate && !delegate->shouldStartLoad(*this, url, type)) {
        return;
    }
    // Done before the address is checked, so an unsupported address also ends the load under way.
    // The page's fetch goes with the load; the image fetches are held apart and must be cleared as
    // well.
    if (load_) {
        load_.reset();
        imageFetches_.clear();
        report([](WebViewDelegate& delegate, WebView& view) {
            delegate.didFailLoad(view, webError(WebErrorCode::cancelled, "The load was cancelled"));
        });
    }
    if (!isHttpAddress(url)) {
        log("Web page: " + url + " is not loaded: only http and https addresses are");
        // The address is captured by value, because the report runs after this call has returned.
        report([url](WebViewDelegate& delegate, WebView& view) {
            delegate.didFailLoad(view,
                                 webError(WebErrorCode::unsupportedUrl, "Unsupported URL " + url));
        });
        return;
    }
    load_ = std::make_unique<Load>();
    load_->url = url;
    load_->historyIndex = historyIndex;
    // pageArrived() reads the address and the history index from load_, so both are set before the
    // fetch starts.
    load_->page = MainThreadFetch::start(
        HttpRequest("GET", url), [this](HttpResult reply) { pageArrived(std::move(reply)); });
    report([](WebViewDelegate& delegate, WebView& view) { delegate.didStartLoad(view); });
}

void WebView::pageArrived(HttpResult reply) {
    auto page = pageOf(reply);
    if (auto* error = std::get_if<Error>(&page)) {
        load_.reset();
        report([error = *error](WebViewDelegate& delegate, WebView& view) {
            delegate.didFailLoad(view, error);
        });
        return;
    }
    document_ = std::make_unique<HtmlDocument>(std::get<std::string>(page), load_->url);
    // The history changes only now that the page is accepted, so a step back that fails leaves it
    // where it stood.
    if (load_->historyIndex) {
        history_.moveTo(*load_->historyIndex);
    } else {
        history_.visit(load_->url);
    }
    // Each page starts at its top left corner, one reached through the history too.
    offset_ = {};
    relayout();
    for (const std::string& image : document_->imageUrls()) {
        // Skipped images are not counted, so they do not hold up the end of the load.
        if (!isHttpAddress(image)) continue;
        ++load_->imagesPending;
        imageFetches_.push_back(MainThreadFetch::start(
            HttpRequest("GET", image),
            [this, image](HttpResult imageReply) { imageArrived(image, std::move(imageReply)); }));
    }
    // Needed for a page with no image to fetch: no imageArrived() would come to end its load.
    finishIfComplete();
}

void WebView::imageArrived(const std::string& url, HttpResult reply) {
    document_->setImage(url, imageOf(reply, url));
    relayout();
    // A refused image counts down like a shown one. The test against 0 keeps the unsigned count
    // from wrapping round.
    if (load_ && load_->imagesPending > 0) --load_->imagesPending;
    finishIfComplete();
}

void WebView::finishIfComplete() {
    if (!load_ || load_->imagesPending > 0) return;
    // isLoading() turns false at once, though the delegate hears of the end on a later turn.
    load_.reset();
    report([](WebViewDelegate& delegate, WebView& view) { delegate.didFinishLoad(view); });
}

void WebView::report(std::function<void(WebViewDelegate&, WebView&)> tell) {
    // The weak pointer lets the view go while a report waits. The delegate is looked up when the
    // report runs, so one set in the meantime receives it. shared_from_this() needs a view already
    // owned by a shared_ptr, which rules out calls from the constructor.
    RunLoop::main().post(
        [weak = std::weak_ptr(std::static_pointer_cast<WebView>(shared_from_this())),
         tell = std::move(tell)] {
            auto view = weak.lock();
            if (!view) return;
            if (auto delegate = view->delegate_.lock()) tell(*delegate, *view);
        });
}

void WebView::tapped(Point point) {
    if (!document_) return;
    // With the page scrolled down by 300, a tap at (10, 20) looks for a link at (10, 320).
    const auto link = document_->linkAt({point.x + offset_.x, point.y + offset_.y});
    if (link) navigate(*link, WebNavigationType::linkClicked, std::nullopt);
}

void WebView::panned(PanGestureRecognizer& pan) {
    if (pan.state() == GestureRecognizer::State::began) panStart_ = offset_;
    const Point moved = pan.translation();
    // Counted from the offset at the start of the drag, and opposite to the finger: from 200, a
    // translation of -50 gives 250.
    setContentOffset({panStart_.x - moved.x, panStart_.y - moved.y});
}

Size WebView::contentSize() const {
    return document_ ? document_->contentSize() : bounds().size;
}

void WebView::setContentOffset(Point offset) {
    const Size content = contentSize();
    const Size shown = bounds().size;
    // A page 1000 wide in a view 400 wide scrolls from 0 to 600. For a narrower page the inner max
    // keeps the upper limit at 0, since clamp needs it to be no less than the lower one.
    offset.x = std::clamp(offset.x, 0.0, std::max(0.0, content.width - shown.width));
    offset.y = std::clamp(offset.y, 0.0, std::max(0.0, content.height - shown.height));
    if (offset == offset_) return;
    offset_ = offset;
    setNeedsDisplay();
}

void WebView::relayout() {
    if (!document_) return;
    document_->layout(bounds().size);
    // The new layout may be smaller, so the old offset is clamped again. An offset that stays the
    // same asks for no redraw, hence the separate request below.
    setContentOffset(offset_);
    setNeedsDisplay();
}

void WebView::layoutSubviews() {
    relayout();
}

void WebView::draw(DrawingContext& context, const Rect& rect) {
    if (!document_) return;
    context.save();
    context.translate(-offset_.x, -offset_.y);
    // The rect moves opposite to the context: at an offset of 300 the document is asked for what
    // starts at 300, and the translation brings it to the view's top.
    document_->draw(context, rect.offsetBy(offset_.x, offset_.y));
    context.restore();
}

}  // namespace platform

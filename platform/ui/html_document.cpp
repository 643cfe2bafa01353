/*
 * Joins the engine's document to the container that serves it. The constructor parses the page,
 * layout gives it a size, and draw and linkAt then work on that layout. Titles, image addresses
 * and clicked links come back through the container, where the engine's callbacks leave them.
 */
#include "platform/ui/html_document.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/html_container.h"
#include "platform/ui/html_default_style.h"

namespace platform {
namespace {

// Made on first use and never freed, so it outlives the documents that refer to it.
litehtml::context& engineContext() {
    static litehtml::context* const context = [] {
        auto* made = new litehtml::context();
        made->load_master_stylesheet(kDefaultStyleSheet);
        return made;
    }();
    return *context;
}

int pixels(double points) {
    return static_cast<int>(std::lround(points));
}

}  // namespace

// The order of the members matters: the document is destroyed before the container, which it still
// calls to release its fonts.
struct HtmlDocument::Impl {
    explicit Impl(std::string url) : container(std::move(url)) {}

    HtmlContainer container;
    std::shared_ptr<litehtml::document> document;
    Size viewport;
};

// Without a zero byte find gives npos, and substr then takes the whole text.
HtmlDocument::HtmlDocument(std::string_view html, std::string url)
    : impl_(std::make_unique<Impl>(std::move(url))) {
    // The engine reads a text that ends in a zero byte, so the page stops at its first one.
    const std::string text(html.substr(0, html.find('\0')));
    impl_->document =
        litehtml::document::createFromUTF8(text.c_str(), &impl_->container, &engineContext());
}

// Defined here because unique_ptr needs the complete Impl to delete it.
HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::layout(Size viewport) {
    impl_->viewport = viewport;
    // The container must know the new viewport before media_changed, which asks it for the media
    // features to choose the rules that apply.
    impl_->container.setViewport(viewport);
    impl_->document->media_changed();
    impl_->document->render(std::max(1, pixels(viewport.width)));
}

Size HtmlDocument::contentSize() const {
    return {std::max(impl_->viewport.width, static_cast<double>(impl_->document->width())),
            std::max(impl_->viewport.height, static_cast<double>(impl_->document->height()))};
}

void HtmlDocument::draw(DrawingContext& context, const Rect& visible) const {
    // Grows the area outward to whole pixels. For x from 10.9 to 110.9, floor gives 10 and a width
    // of 100 would end at 110; the extra pixel takes it to 111.
    const litehtml::position clip{
        pixels(std::floor(visible.minX())), pixels(std::floor(visible.minY())),
        pixels(std::ceil(visible.width())) + 1, pixels(std::ceil(visible.height())) + 1};
    impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &clip);
}

std::optional<std::string> HtmlDocument::linkAt(Point point) {
    const int x = pixels(point.x);
    const int y = pixels(point.y);
    litehtml::position::vector changed;
    auto& document = *impl_->document;
    // Plays a whole click. The move comes first because the press and release act on the element
    // under the mouse, and the leave clears the hover again. A link followed on the way reaches
    // the container, and taking it empties the slot for the next click.
    document.on_mouse_over(x, y, x, y, changed);
    document.on_lbutton_down(x, y, x, y, changed);
    document.on_lbutton_up(x, y, x, y, changed);
    document.on_mouse_leave(changed);
    return impl_->container.takeClickedLink();
}

const std::string& HtmlDocument::title() const {
    return impl_->container.title();
}

const std::vector<std::string>& HtmlDocument::imageUrls() const {
    return impl_->container.imageUrls();
}

void HtmlDocument::setImage(const std::string& url, std::optional<Image> image) {
    impl_->container.setImage(url, std::move(image));
}

}  // namespace platform

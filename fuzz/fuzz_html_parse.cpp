// Feeds arbitrary bytes to the web view's page: the HTML and CSS engine reads them, lays the page
// out, draws it, follows a click at a few points and hands in its images, as a load does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/net/web_address.h"
#include "platform/ui/html_document.h"

namespace {

constexpr platform::Size kViewport{320, 436};
// Enough of a tall page to draw it past its first screen.
constexpr double kDrawnHeight = 2 * 436;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    platform::HtmlDocument page(html, "http://fuzz.example/help/page.html");
    page.layout(kViewport);
    const platform::Size content = page.contentSize();
    if (content.width < kViewport.width || content.height < kViewport.height) std::abort();

    platform::ImageCanvas canvas({kViewport.width, kDrawnHeight}, 1.0);
    page.draw(canvas.context(), {0, 0, kViewport.width, kDrawnHeight});

    for (const platform::Point point :
         {platform::Point{10, 10}, platform::Point{160, 100}, platform::Point{300, 400}}) {
        if (const auto link = page.linkAt(point); link && link->empty()) std::abort();
    }
    if (page.imageUrls().size() > 64) std::abort();
    // An image that cannot be shown, then the page laid out and drawn again with it.
    for (const std::string& url : page.imageUrls())
        page.setImage(url, std::nullopt);
    page.layout(kViewport);
    page.draw(canvas.context(), {0, 0, kViewport.width, kViewport.height});
    return 0;
}

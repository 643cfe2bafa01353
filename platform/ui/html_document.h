#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace platform {

class DrawingContext;

// A web page read by an HTML and CSS engine (litehtml), laid out to a width and drawn with the
// program's drawing in the pinned font: every font family is the pinned one. The page is what
// its own text holds: style sheets of other files and scripts are not read, and images show
// once they are handed in. One thread at a time.
class HtmlDocument {
public:
    // Reads `html` (UTF-8; broken markup is read as browsers read it) as the page at `url`.
    HtmlDocument(std::string_view html, std::string url);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Lays the page out to the viewport's width; its height counts for what the page sizes by
    // the window.
    void layout(Size viewport);
    // The size of the laid-out page, at least the viewport's.
    Size contentSize() const;
    // Draws what of the page lies in `visible` (page coordinates), with the page's top-left
    // corner at the context's origin.
    void draw(DrawingContext& context, const Rect& visible) const;

    // A click at a point of the page: the absolute address of the link it follows, if any.
    std::optional<std::string> linkAt(Point point);

    const std::string& title() const;
    // The absolute addresses of the images the page shows, in order, at most a few dozen.
    const std::vector<std::string>& imageUrls() const;
    // Hands in one of the page's images (nothing: it cannot be shown); lay the page out again
    // after.
    void setImage(const std::string& url, std::optional<Image> image);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

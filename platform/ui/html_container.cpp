/*
 * Answers what the litehtml engine asks while it lays out and draws a page: text measures, image
 * sizes, addresses and the size of the view. Fonts are made first and then named by handle in the
 * measuring and drawing calls. For images, load_image() notes an address with an empty slot,
 * setImage() fills that slot, and get_image_size() reads it. Links and images are resolved against
 * a base address that the page itself can change, and a clicked link is only stored.
 */
#include "platform/ui/html_container.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/graphics/drawing_context.h"
#include "platform/net/web_address.h"
#include "platform/ui/screen.h"

// Fonts, text, images, links and the page's facts; the drawing of boxes is in
// html_container_drawing.cpp.

namespace platform {
namespace {

constexpr int kDefaultFontSize = 16;
constexpr int kBoldWeight = 600;
constexpr const char* kDefaultFontName = "sans-serif";

// The engine counts in whole pixels, so measures are rounded to the nearest one; 14.5 becomes 15.
int pixels(double points) {
    return static_cast<int>(std::lround(points));
}

}  // namespace

// Members are initialised in the order they are declared, so pageUrl_ has to be declared ahead of
// baseUrl_, whose initialiser moves the argument away.
HtmlContainer::HtmlContainer(std::string baseUrl)
    : pageUrl_(baseUrl), baseUrl_(std::move(baseUrl)) {}

std::string HtmlContainer::absoluteUrl(std::string_view reference) const {
    // A reference to a fragment names a place on this page, whatever the page's base says.
    if (reference.starts_with('#')) return resolveWebReference(pageUrl_, reference);
    // baseUrl_ starts as the page's own address and differs from it only after set_base_url().
    return resolveWebReference(baseUrl_, reference);
}

void HtmlContainer::setImage(const std::string& url, std::optional<Image> image) {
    // `url` must be the resolved address that load_image() stored; any other is ignored. An empty
    // image leaves the slot as it was before loading.
    if (auto found = images_.find(url); found != images_.end()) found->second = std::move(image);
}

const HtmlContainer::Font* HtmlContainer::fontFor(litehtml::uint_ptr handle) const {
    // A handle is the font's index plus one, which leaves 0 to mean no font. A deleted font's slot
    // is empty and gives nullptr as well.
    if (handle == 0 || handle > fonts_.size() || !fonts_[handle - 1]) return nullptr;
    return &*fonts_[handle - 1];
}

litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* /*faceName*/, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
    // Every family is the pinned font; only the size, the weight and the slant are the page's.
    Font font;
    // A size of 0 or less is raised to 1. Weights only choose between two faces: 500 gives the
    // regular one, 600 and up the bold one.
    font.face = {static_cast<double>(std::max(size, 1)), weight >= kBoldWeight,
                 italic == litehtml::fontStyleItalic};
    font.metrics = metricsOf(font.face);
    font.decoration = decoration;
    if (fm) {
        fm->ascent = pixels(font.metrics.ascent);
        fm->descent = pixels(font.metrics.descent);
        fm->height = pixels(font.metrics.lineHeight);
        fm->x_height = pixels(font.metrics.xHeight);
        // Asks the engine to have spaces drawn too where they can matter, so that an underline
        // runs on between words.
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    fonts_.push_back(std::move(font));
    // The size after adding is the new index plus one, so the first font gets handle 1.
    return fonts_.size();
}

void HtmlContainer::delete_font(litehtml::uint_ptr font) {
    // The slot is emptied but not removed, because removing it would shift the fonts behind it and
    // make their handles name the wrong ones.
    if (font > 0 && font <= fonts_.size()) fonts_[font - 1].reset();
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    const Font* found = fontFor(font);
    // Measured with the same measureRun() and face as draw_text() uses, so layout and decoration
    // lines agree up to the rounding.
    return found ? pixels(measureRun(text, found->face)) : 0;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr font, litehtml::web_color color,
                              const litehtml::position& pos) {
    const Font* found = fontFor(font);
    if (!found) return;
    DrawingContext& context = contextOf(hdc);
    clipped(context, [&] {
        // Text is placed by its baseline, found by going up from the bottom of the box: a bottom
        // of 120 and a descent of 4 give 116.
        const double baseline = pos.bottom() - found->metrics.descent;
        drawRun(context, text, found->face, {static_cast<double>(pos.x), baseline}, colorOf(color));
        const double width = measureRun(text, found->face);
        // A fourteenth of the font size but at least one point: size 28 gives 2, size 12 gives 1.
        const double thickness = std::max(1.0, found->face.pointSize / 14.0);
        context.setFillColor(colorOf(color));
        // The decorations are separate bits, so one run can have several lines at once.
        if (found->decoration & litehtml::font_decoration_underline) {
            context.fillRect({static_cast<double>(pos.x), baseline + thickness, width, thickness});
        }
        if (found->decoration & litehtml::font_decoration_linethrough) {
            context.fillRect({static_cast<double>(pos.x), baseline - found->metrics.xHeight / 2.0,
                              width, thickness});
        }
        if (found->decoration & litehtml::font_decoration_overline) {
            context.fillRect(
                {static_cast<double>(pos.x), baseline - found->metrics.ascent, width, thickness});
        }
    });
}

int HtmlContainer::pt_to_px(int pt) const {
    // CSS's 96 pixels to the inch; a CSS pixel is one point of the screen.
    return pt * 96 / 72;
}

int HtmlContainer::get_default_font_size() const {
    return kDefaultFontSize;
}

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const {
    return kDefaultFontName;
}

void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                               bool /*redraw_on_ready*/) {
    // The resolved address is the key, and imageFor() has to build it in just this way to find the
    // slot again.
    const std::string url =
        baseurl && *baseurl ? resolveWebReference(baseurl, src) : absoluteUrl(src);
    // An address is noted once however often the page uses it. Past the limit new ones are not
    // noted, so imageFor() finds nothing for them.
    if (images_.contains(url) || imageUrls_.size() >= kMaxImages) return;
    images_.emplace(url, std::nullopt);
    // Keeps the addresses in the order the page first asked for them.
    imageUrls_.push_back(url);
}

const std::optional<Image>* HtmlContainer::imageFor(const std::string& src,
                                                    const char* baseurl) const {
    const std::string url =
        baseurl && *baseurl ? resolveWebReference(baseurl, src) : absoluteUrl(src);
    const auto found = images_.find(url);
    // There are two kinds of nothing here: nullptr for an address that was never noted, and an
    // empty optional for one whose image is not there. Callers must test both.
    return found == images_.end() ? nullptr : &found->second;
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
    const auto* image = imageFor(src, baseurl);
    if (!image || !*image) {
        // An image that is not there takes up no room, so the layout has to be done again for a
        // later setImage() to count.
        sz.width = sz.height = 0;
        return;
    }
    sz.width = pixels((*image)->size().width);
    sz.height = pixels((*image)->size().height);
}

void HtmlContainer::set_caption(const litehtml::tchar_t* caption) {
    title_ = caption ? caption : "";
}

void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // Resolved against the page's address and not the current base, so a second call replaces the
    // first and does not build on it.
    if (base_url && *base_url) baseUrl_ = resolveWebReference(pageUrl_, base_url);
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>& /*doc*/,
                         const litehtml::element::ptr& /*el*/) {}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url,
                                    const litehtml::element::ptr& /*el*/) {
    // Nothing is opened here; the address waits in clickedLink_, and a later click overwrites it.
    if (url) clickedLink_ = absoluteUrl(url);
}

void HtmlContainer::set_cursor(const litehtml::tchar_t* /*cursor*/) {}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Letters beyond ASCII keep their case.
    const auto each = [&](auto change) {
        // Bytes from 0x80 up are parts of longer UTF-8 characters, and changing one by itself
        // would spoil the character.
        std::transform(text.begin(), text.end(), text.begin(), [&](char c) {
            return static_cast<unsigned char>(c) < 0x80 ? static_cast<char>(change(c)) : c;
        });
    };
    switch (tt) {
        case litehtml::text_transform_uppercase:
            each([](char c) { return std::toupper(static_cast<unsigned char>(c)); });
            break;
        case litehtml::text_transform_lowercase:
            each([](char c) { return std::tolower(static_cast<unsigned char>(c)); });
            break;
        case litehtml::text_transform_capitalize:
            // Only the first byte is looked at, so "hello world" becomes "Hello world". An empty
            // text has no first byte to read.
            if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) {
                text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            }
            break;
        case litehtml::text_transform_none:
            break;
    }
}

void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& /*url*/,
                               litehtml::tstring& /*baseurl*/) {
    // Style sheets of other files are not fetched: a page is styled by what it holds itself.
    text.clear();
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    // The area starts at 0, 0, so it gives the size of the view and not how far the page is
    // scrolled.
    client = {0, 0, pixels(viewport_.width), pixels(viewport_.height)};
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(
    const litehtml::tchar_t* /*tag_name*/, const litehtml::string_map& /*attributes*/,
    const std::shared_ptr<litehtml::document>& /*doc*/) {
    return nullptr;  // the engine's own elements for every tag
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // The width and height follow the view, while the device sizes below are the whole screen's,
    // so a style rule can get different answers from the two.
    media.width = pixels(viewport_.width);
    media.height = pixels(viewport_.height);
    media.device_width = pixels(Screen::kSize.width);
    media.device_height = pixels(Screen::kSize.height);
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

}  // namespace platform

#pragma once

// The HTML engine's side of a web page: litehtml asks the container for fonts, text widths,
// images and the viewport, and has it draw. Private to the web page's own files; litehtml's
// types go no further.

#include <litehtml/litehtml.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/graphics/text_run.h"

namespace platform {

class DrawingContext;

// The engine hands the drawing context through as a number.
inline DrawingContext& contextOf(litehtml::uint_ptr hdc) {
    return *reinterpret_cast<DrawingContext*>(hdc);
}

inline Color colorOf(const litehtml::web_color& color) {
    return Color::rgba(color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                       color.alpha / 255.0);
}

class HtmlContainer final : public litehtml::document_container {
public:
    // The images one page may ask for; those past the limit are never fetched.
    static constexpr std::size_t kMaxImages = 64;

    explicit HtmlContainer(std::string baseUrl);

    // The absolute address a reference on the page names: read against the page's base (its
    // <base>, else its own address). A reference to a fragment of the page itself keeps it.
    std::string absoluteUrl(std::string_view reference) const;
    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& title() const { return title_; }

    void setViewport(Size size) { viewport_ = size; }
    // The addresses of the images that the page has asked for, in order, at most kMaxImages.
    const std::vector<std::string>& imageUrls() const { return imageUrls_; }
    // An image of the page that has arrived (nothing: it cannot be shown).
    void setImage(const std::string& url, std::optional<Image> image);
    // The link that a click followed, since the last take.
    std::optional<std::string> takeClickedLink() { return std::exchange(clickedLink_, {}); }

    // --- litehtml::document_container ---
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                  bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Font {
        RunFont face;
        RunFontMetrics metrics;
        unsigned int decoration = 0;
    };
    struct Clip {
        Rect rect;
        litehtml::border_radiuses radii;
    };

    const Font* fontFor(litehtml::uint_ptr handle) const;
    const std::optional<Image>* imageFor(const std::string& src, const char* baseurl) const;
    // Runs `paint` with the clips that the engine has set applied.
    void clipped(DrawingContext& context, const std::function<void()>& paint) const;

    std::string pageUrl_;
    std::string baseUrl_;
    std::string title_;
    Size viewport_;
    std::vector<std::optional<Font>> fonts_;  // a handle is an index plus one
    std::vector<std::string> imageUrls_;
    std::map<std::string, std::optional<Image>, std::less<>> images_;
    std::vector<Clip> clips_;
    std::optional<std::string> clickedLink_;
};

}  // namespace platform

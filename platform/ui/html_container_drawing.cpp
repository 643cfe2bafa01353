/*
 * Paints the backgrounds, borders and list markers that the HTML engine has laid out. The engine
 * keeps a stack of clips through set_clip and del_clip while it walks the page, and calls the draw
 * methods in between. Those turn the engine's positions into rectangles and hand their painting to
 * clipped, which applies the whole stack first and undoes it afterwards. Images and fonts are
 * looked up in the container, and what is missing there is passed over, so a page can be drawn
 * before its images have arrived.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/ui/html_container.h"

// How the engine's boxes are drawn: backgrounds, borders, list markers and clips.

namespace platform {
namespace {

// A tiled background stops after this many copies, however small the tile.
constexpr int kMaxTiles = 4096;

Rect rectOf(const litehtml::position& pos) {
    return {static_cast<double>(pos.x), static_cast<double>(pos.y), static_cast<double>(pos.width),
            static_cast<double>(pos.height)};
}

// Looks at the horizontal radii alone, the same ones that roundedBox reads, so the test and the
// shape agree.
bool hasRadius(const litehtml::border_radiuses& r) {
    return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_right_x > 0 || r.bottom_left_x > 0;
}

// A rectangle whose corners are rounded each to its own radius (the horizontal one).
Path roundedBox(const Rect& rect, const litehtml::border_radiuses& r) {
    // At half the shorter side, two neighbouring corners can meet but not overlap: a box of 100 by
    // 20 with a radius of 50 gets corners of 10.
    const double limit = std::min(rect.width(), rect.height()) / 2.0;
    const auto radius = [&](int value) {
        return std::clamp(static_cast<double>(value), 0.0, limit);
    };
    Path path;
    // Starts where the top-left curve ends, so that the last arc comes back to this point. Each
    // call names the corner to round and the point that the next edge heads for: top, right,
    // bottom, then left.
    path.moveTo({rect.minX() + radius(r.top_left_x), rect.minY()});
    path.addArcToPoint({rect.maxX(), rect.minY()}, {rect.maxX(), rect.maxY()},
                       radius(r.top_right_x));
    path.addArcToPoint({rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()},
                       radius(r.bottom_right_x));
    path.addArcToPoint({rect.minX(), rect.maxY()}, {rect.minX(), rect.minY()},
                       radius(r.bottom_left_x));
    path.addArcToPoint({rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()},
                       radius(r.top_left_x));
    path.closeSubpath();
    return path;
}

// A width alone is not enough: a side can have one and still be styled none or hidden.
bool isDrawn(const litehtml::border& side) {
    return side.width > 0 && side.style != litehtml::border_style_none &&
           side.style != litehtml::border_style_hidden;
}

// The copies of a tile that `repeat` asks for, placed from `origin` and covering `area`.
void tile(DrawingContext& context, const Image& image, Point origin, Size tileSize,
          const Rect& area, litehtml::background_repeat repeat) {
    const bool acrossX = repeat == litehtml::background_repeat_repeat ||
                         repeat == litehtml::background_repeat_repeat_x;
    const bool acrossY = repeat == litehtml::background_repeat_repeat ||
                         repeat == litehtml::background_repeat_repeat_y;
    // Moves the start by whole tiles to the last copy at or before the area's edge. With tiles of
    // 40 and an edge at 100, a start of 10 moves by floor(90 / 40) = 2 tiles to 90. For an edge at
    // 0, a start of 50 moves back by 2 tiles to -30, since floor rounds down below zero too. The
    // size must be above zero, which draw_background checks.
    const auto firstOf = [](double start, double size, double from, bool across) {
        if (!across) return start;
        const double steps = std::floor((from - start) / size);
        return start + steps * size;
    };
    const double x0 = firstOf(origin.x, tileSize.width, area.minX(), acrossX);
    const double y0 = firstOf(origin.y, tileSize.height, area.minY(), acrossY);
    // One count for the whole grid, not for a row: tiles of 1 by 1 on an area 100 wide stop after
    // 40 full rows and 96 tiles of the next.
    int drawn = 0;
    for (double y = y0; y < area.maxY() && drawn < kMaxTiles; y += tileSize.height) {
        for (double x = x0; x < area.maxX() && drawn < kMaxTiles; x += tileSize.width) {
            context.drawImage(image, Rect{x, y, tileSize.width, tileSize.height});
            ++drawn;
            // Without a repeat along the axis one copy is enough, and the loop's condition has
            // already dropped it if it starts beyond the area.
            if (!acrossX) break;
        }
        if (!acrossY) break;
    }
}

}  // namespace

void HtmlContainer::set_clip(const litehtml::position& pos,
                             const litehtml::border_radiuses& bdr_radius, bool /*valid_x*/,
                             bool /*valid_y*/) {
    clips_.push_back({rectOf(pos), bdr_radius});
}

// A call without a matching set_clip does nothing.
void HtmlContainer::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

void HtmlContainer::clipped(DrawingContext& context, const std::function<void()>& paint) const {
    // The clips last for this one paint, because restore drops them along with the colours and
    // line width that `paint` sets. A return inside a caller's lambda leaves just the lambda, so
    // restore still runs.
    context.save();
    for (const Clip& clip : clips_) {
        if (hasRadius(clip.radii)) {
            context.clipToPath(roundedBox(clip.rect, clip.radii));
        } else {
            context.clipToRect(clip.rect);
        }
    }
    paint();
    context.restore();
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    DrawingContext& context = contextOf(hdc);
    const Rect clipBox = rectOf(bg.clip_box);
    if (clipBox.isEmpty()) return;
    clipped(context, [&] {
        if (hasRadius(bg.border_radius)) {
            // The corners are those of the border box, while the fill covers the clip box, which
            // can be smaller. With both clips set, the colour and the tiles stay inside the two.
            context.clipToPath(roundedBox(rectOf(bg.border_box), bg.border_radius));
        }
        context.clipToRect(clipBox);
        if (bg.color.alpha > 0) {
            context.setFillColor(colorOf(bg.color));
            context.fillRect(clipBox);
        }
        // The colour is already down at this point, so it shows through a transparent image and
        // stands in for one that has not arrived.
        if (bg.image.empty()) return;
        const auto* image = imageFor(bg.image, bg.baseurl.c_str());
        // There are two ways to have no image: no entry for the address, or an entry that holds
        // nothing. The size check keeps a zero out of the division in tile.
        if (!image || !*image || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
        tile(context, **image,
             {static_cast<double>(bg.position_x), static_cast<double>(bg.position_y)},
             {static_cast<double>(bg.image_size.width), static_cast<double>(bg.image_size.height)},
             clipBox, bg.repeat);
    });
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool /*root*/) {
    DrawingContext& context = contextOf(hdc);
    const Rect box = rectOf(draw_pos);
    clipped(context, [&] {
        // Any style that isDrawn lets through is painted as a solid strip.
        const auto side = [&](const litehtml::border& border, const Rect& strip) {
            if (!isDrawn(border)) return;
            context.setFillColor(colorOf(border.color));
            context.fillRect(strip);
        };
        const double top = borders.top.width;
        const double bottom = borders.bottom.width;
        const double left = borders.left.width;
        const double right = borders.right.width;
        // The top and bottom strips take the corners and the side strips run between them, so a
        // translucent colour is not laid twice on a corner. In a box 50 high with borders of 2,
        // the left strip starts 2 down and is 46 high.
        side(borders.top, {box.minX(), box.minY(), box.width(), top});
        side(borders.bottom, {box.minX(), box.maxY() - bottom, box.width(), bottom});
        side(borders.left, {box.minX(), box.minY() + top, left, box.height() - top - bottom});
        side(borders.right,
             {box.maxX() - right, box.minY() + top, right, box.height() - top - bottom});
    });
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    DrawingContext& context = contextOf(hdc);
    const Rect box = rectOf(marker.pos);
    clipped(context, [&] {
        if (!marker.image.empty()) {
            const auto* image = imageFor(marker.image, marker.baseurl);
            if (image && *image) context.drawImage(**image, box);
            return;
        }
        context.setFillColor(colorOf(marker.color));
        context.setStrokeColor(colorOf(marker.color));
        switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                return;
            case litehtml::list_style_type_circle:
                context.setLineWidth(1.0);
                context.strokePath(Path::roundedRect(box.insetBy(0.5, 0.5), box.width() / 2.0));
                return;
            case litehtml::list_style_type_disc:
                context.fillPath(Path::roundedRect(box, box.width() / 2.0));
                return;
            case litehtml::list_style_type_square:
                context.fillRect(box);
                return;
            default:
                break;
        }
        // Every numbered style is shown with decimal numbers.
        const Font* font = fontFor(marker.font);
        if (!font) return;
        const std::string number = std::to_string(marker.index) + ".";
        // The number ends at the box's right edge and grows to the left, so the full stops of a
        // list line up: with the edge at 40 and a width of 18 it starts at 22.
        const double width = measureRun(number, font->face);
        drawRun(context, number, font->face, {box.maxX() - width, box.maxY()},
                colorOf(marker.color));
    });
}

}  // namespace platform

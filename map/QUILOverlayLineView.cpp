/*
 * Draws a flight's track one map tile at a time, colouring each segment by height. A draw walks
 * the track from its start, passes over points too close together on screen, and strokes the
 * segments whose bounding box meets the tile. The view stores nothing between draws, so tiles can
 * be drawn in any order.
 */
#include "map/QUILOverlayLineView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/ui/screen.h"

using platform::MapPoint;
using platform::MapRect;

namespace {

// Points nearer than this to the last point kept, on screen, are skipped.
constexpr double kSkipPoints = 5.0;

struct HeightColour {
    double above;  // the colour of heights greater than this
    int red;       // 255ths; green is 0, blue is in 255ths too
    int blue;
};

// From the highest threshold down.
constexpr std::array<HeightColour, 35> kHeightColours{{
    {42000, 255, 0},   {41000, 248, 6},   {39000, 241, 13},  {37000, 234, 20},  {36000, 227, 27},
    {34000, 220, 34},  {32000, 213, 41},  {31000, 206, 48},  {29000, 199, 55},  {27000, 192, 62},
    {26000, 186, 68},  {24000, 179, 75},  {22000, 172, 82},  {20000, 165, 89},  {18000, 158, 96},
    {16000, 151, 103}, {14000, 144, 110}, {12000, 137, 117}, {10000, 130, 124}, {9000, 124, 130},
    {8000, 117, 137},  {7000, 110, 144},  {6000, 103, 151},  {5000, 96, 158},   {4000, 89, 165},
    {3000, 82, 172},   {2000, 68, 186},   {1000, 62, 192},   {800, 55, 199},    {600, 48, 206},
    {500, 41, 213},    {400, 34, 220},    {300, 27, 227},    {200, 20, 234},    {100, 13, 241},
}};

platform::Color colourOf(int red, int blue) {
    return platform::Color::rgba(red / 255.0, 0.0, blue / 255.0);
}

void strokeSegment(platform::DrawingContext& context, const QUILOverlayLineView& view,
                   MapPoint from, MapPoint to, double height) {
    platform::Path segment;
    segment.moveTo(view.pointForMapPoint(from));
    segment.lineTo(view.pointForMapPoint(to));
    context.setStrokeColor(QUILOverlayLineView::colorForHex(height));
    context.strokePath(segment);
}

}  // namespace

QUILOverlayLineView::QUILOverlayLineView(std::shared_ptr<QUILOverlayLine> overlay)
    : OverlayView(std::move(overlay)) {}

const QUILOverlayLine& QUILOverlayLineView::line() const {
    // The constructor accepts only a QUILOverlayLine, so the cast holds.
    return static_cast<const QUILOverlayLine&>(*overlay());
}

bool QUILOverlayLineView::canDrawMapRect(const MapRect&, double) const {
    return line().pointCount() > 0;
}

void QUILOverlayLineView::drawMapRect(const MapRect& mapRect, double zoomScale,
                                      platform::DrawingContext& context) const {
    double width = platform::roadWidthAtZoomScale(zoomScale);
    if (platform::Screen::scale() == 1.0) width /= 2.0;
    // A stroke reaches past its centre line, so a segment just outside the tile can still colour
    // its edge.
    const MapRect grown = mapRect.inset(-width, -width);
    const QUILOverlayLine& track = line();
    const auto& points = track.points();
    const auto& heights = track.heightArray();
    const size_t count = track.pointCount();
    // Heights pair with points by index, so a track whose counts differ is not drawn at all.
    if (track.heightCount() != count || count == 0) return;

    context.setLineJoin(platform::LineJoin::round);
    context.setLineCap(platform::LineCap::round);
    context.setLineWidth(width);
    // Screen distance turned into map points: at zoom scale 0.5, 5 on screen is 10 on the map.
    const double skip = kSkipPoints / zoomScale;
    MapPoint last = points.front();
    double height = 0.0;
    for (size_t i = 1; i + 1 < count; ++i) {
        if (i < heights.size()) height = heights[i].doubleValue();
        const double dx = points[i].x - last.x;
        const double dy = points[i].y - last.y;
        if (dx * dx + dy * dy < skip * skip) continue;
        if (segmentBoxIntersectsMapRect(points[i], last, grown)) {
            strokeSegment(context, *this, last, points[i], height);
        }
        // Moves on even when nothing was stroked, so every tile at this zoom keeps the same points
        // and the pieces meet at tile borders.
        last = points[i];
    }
    // The last segment counts only where it meets the tile itself.
    if (segmentBoxIntersectsMapRect(last, points.back(), mapRect)) {
        // The height is that of the last point but one, even if it was skipped; a two-point track
        // uses 0.
        strokeSegment(context, *this, last, points.back(), height);
    }
}

// The first row below the height wins, so the table must stay in descending order. 5500 takes the
// 5000 row (96, 158), exactly 42000 takes the 41000 row, and 100 or less gives pure blue.
platform::Color QUILOverlayLineView::colorForHex(double height) {
    for (const auto& row : kHeightColours) {
        if (height > row.above) return colourOf(row.red, row.blue);
    }
    return colourOf(0, 255);
}

// Tests the box around the segment, so a diagonal that misses the tile may still pass; that only
// costs a stroke.
bool QUILOverlayLineView::segmentBoxIntersectsMapRect(MapPoint p, MapPoint q, const MapRect& rect) {
    const MapRect box{{std::min(p.x, q.x), std::min(p.y, q.y)},
                      {std::abs(p.x - q.x), std::abs(p.y - q.y)}};
    return rect.intersects(box);
}

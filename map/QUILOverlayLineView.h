#pragma once

#include <memory>

#include "map/QUILOverlayLine.h"
#include "platform/graphics/color.h"
#include "platform/map/overlay.h"

// Draws a track overlay as a line whose every segment takes the colour of a height, from blue
// for the lowest to red for the highest. Points closer than 5 screen points to the last one
// kept are skipped, each segment is tested against the tile (widened by the line's width) by
// its box before it is drawn, and each is stroked on its own with round caps and joins. Every
// segment but the last has the colour of the height at its end point; the last one has the
// colour of the height read last before it. Reads only the overlay, so any number of tiles may
// draw at once.
class QUILOverlayLineView final : public platform::OverlayView {
public:
    explicit QUILOverlayLineView(std::shared_ptr<QUILOverlayLine> overlay);

    // True for a track of at least one point.
    bool canDrawMapRect(const platform::MapRect& mapRect, double zoomScale) const override;
    void drawMapRect(const platform::MapRect& mapRect, double zoomScale,
                     platform::DrawingContext& context) const override;

    // The colour of a height: that of the first row of the height table whose threshold the
    // height exceeds, blue for 100 or less.
    static platform::Color colorForHex(double height);
    // Whether the box of the segment from p to q meets the rect, edges included.
    static bool segmentBoxIntersectsMapRect(platform::MapPoint p, platform::MapPoint q,
                                            const platform::MapRect& rect);

private:
    const QUILOverlayLine& line() const;
};

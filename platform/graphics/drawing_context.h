#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {

class Image;
class Path;

// A colour of a gradient and where it lies along it, from 0 (its start) to 1 (its end).
struct GradientStop {
    double location = 0.0;
    Color color;
};

// How the open ends of a stroked line are drawn: cut off square at the end, or finished with a
// half disc of the line's width beyond it.
enum class LineCap { butt, round };
// How a stroked path turns at its corners: to a sharp point, or round.
enum class LineJoin { miter, round };

// Draws into a pixel surface (an ImageCanvas), in points: the context maps points to the
// surface's pixels by the canvas's scale. Like the phone's drawing contexts it keeps a current
// fill colour, stroke colour, line width, line cap and join, transform and clip, which save()
// and restore() put away and bring back. Lines start with butt caps and mitred joins. Not shared
// between threads; different contexts may draw on different threads at once.
class DrawingContext {
public:
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    void save();
    void restore();

    void translate(double dx, double dy);
    // Turns the coordinate frame by `radians`; growing angles turn clockwise on screen.
    void rotate(double radians);
    void scale(double sx, double sy);

    void setFillColor(Color color);
    void setStrokeColor(Color color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rect fully transparent.
    void clearRect(const Rect& rect);
    // Non-zero winding rule.
    void fillPath(const Path& path);
    void strokePath(const Path& path);
    // Fills the path with colours that change along the line from `start` to `end` through the
    // stops, each colour between two stops blended from them; before the first stop and after
    // the last their colours hold. The fill colour stays as it was.
    void fillPathWithLinearGradient(const Path& path, Point start, Point end,
                                    const std::vector<GradientStop>& stops);

    // Narrows the clip; restore() widens it again.
    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path);

    // Draws the image scaled to fill `rect`.
    void drawImage(const Image& image, const Rect& rect);
    // Draws the image at its own size in points with its top-left corner at `point`.
    void drawImage(const Image& image, Point point);

    // Everything drawn between the two calls is composed first and then laid down as one, with
    // `alpha` applied to the whole (a view's alpha). The calls nest.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

private:
    friend struct DrawingContextAccess;
    struct Impl;
    explicit DrawingContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

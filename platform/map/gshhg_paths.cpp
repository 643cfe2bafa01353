#include "platform/map/gshhg_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/path.h"
#include "platform/map/coastline_clip.h"

namespace platform {
namespace {

// How far, in points, outlines reach past the view's edges: more than a line's width, so the
// edges that clipping adds along the sides stay out of sight.
constexpr double kClipMargin = 4.0;
// Points of the data lie on a bin's side exactly or at least 1/65535 of the bin (several map
// points) inside it; this tells the two apart through the rounding of the projection.
constexpr double kOnSideTolerance = 1e-3;

bool near(double a, double b) {
    return std::abs(a - b) <= kOnSideTolerance;
}

bool isOnASide(MapPoint point, const MapRect& bin) {
    return near(point.x, bin.minX()) || near(point.x, bin.maxX()) || near(point.y, bin.minY()) ||
           near(point.y, bin.maxY());
}

// Whether the edge from `a` to `b` runs along one of the bin's sides: an edge that joins the
// pieces of a polygon inside the bin, not a shore.
bool runsAlongASide(MapPoint a, MapPoint b, const MapRect& bin) {
    return (near(a.x, bin.minX()) && near(b.x, bin.minX())) ||
           (near(a.x, bin.maxX()) && near(b.x, bin.maxX())) ||
           (near(a.y, bin.minY()) && near(b.y, bin.minY())) ||
           (near(a.y, bin.maxY()) && near(b.y, bin.maxY()));
}

bool overlaps(const Rect& box, const Rect& area) {
    return box.minX() <= area.maxX() && box.maxX() >= area.minX() && box.minY() <= area.maxY() &&
           box.maxY() >= area.minY();
}

bool isWithin(const Rect& box, const Rect& area) {
    return box.minX() >= area.minX() && box.maxX() <= area.maxX() && box.minY() >= area.minY() &&
           box.maxY() <= area.maxY();
}

// One copy of a bin as it lies in the view: map points to view points, and the outlines that
// reach the view added to a path.
class PieceInView {
public:
    PieceInView(const BaseMapViewport& viewport, double xOffset)
        : viewport_(viewport),
          xOffset_(xOffset),
          area_(Rect{{0.0, 0.0}, viewport.size}.insetBy(-kClipMargin, -kClipMargin)) {}

    Point toView(MapPoint point) const {
        return viewport_.viewPoint({point.x + xOffset_, point.y});
    }

    // Whether any of the bin can reach the view.
    bool meetsTheView(const MapRect& bin) const {
        const Point northWest = toView(bin.origin);
        const Point southEast = toView({bin.maxX(), bin.maxY()});
        return overlaps({northWest, {southEast.x - northWest.x, southEast.y - northWest.y}}, area_);
    }

    // Adds a closed ring, without the points that lie within `tolerance` points of the one kept
    // before them (nearer than that adds nothing visible), unless `keeps` says otherwise.
    template <typename Keeps>
    void addRing(Path& path, const std::vector<MapPoint>& ring, double tolerance, Keeps keeps) {
        if (!thin(ring.data(), ring.size(), tolerance, keeps)) return;
        if (!within_) points_ = clipPolygonToRect(points_, area_);
        if (points_.size() < 3) return;  // smaller than a pixel, or clipped away
        addPoints(path);
        path.closeSubpath();
    }

    // Adds an open line of `count` points from `first`, thinned in the same way.
    void addLine(Path& path, const MapPoint* first, size_t count, double tolerance) {
        if (!thin(first, count, tolerance, [](MapPoint) { return false; })) return;
        if (points_.size() < 2) return;
        if (within_) {
            addPoints(path);
        } else {
            addPolylineClippedToRect(path, points_, area_);
        }
    }

private:
    void addPoints(Path& path) const {
        path.moveTo(points_.front());
        for (size_t index = 1; index < points_.size(); ++index)
            path.lineTo(points_[index]);
    }

    // Fills points_ with the kept points in view points; false when none of them comes near the
    // view. Sets within_ when all of them lie inside it.
    template <typename Keeps>
    bool thin(const MapPoint* first, size_t count, double tolerance, Keeps keeps) {
        points_.clear();
        if (count == 0) return false;
        constexpr double kFar = std::numeric_limits<double>::infinity();
        double minX = kFar, minY = kFar, maxX = -kFar, maxY = -kFar;
        for (size_t index = 0; index < count; ++index) {
            const Point point = toView(first[index]);
            if (points_.empty() || index + 1 == count ||
                std::abs(point.x - points_.back().x) >= tolerance ||
                std::abs(point.y - points_.back().y) >= tolerance || keeps(first[index])) {
                points_.push_back(point);
                minX = std::min(minX, point.x);
                maxX = std::max(maxX, point.x);
                minY = std::min(minY, point.y);
                maxY = std::max(maxY, point.y);
            }
        }
        const Rect box{{minX, minY}, {maxX - minX, maxY - minY}};
        within_ = isWithin(box, area_);
        return overlaps(box, area_);
    }

    const BaseMapViewport& viewport_;
    const double xOffset_;
    const Rect area_;
    std::vector<Point> points_;
    bool within_ = false;
};

// Calls `shore(first, count)` with each run of the closed ring's edges that are shore, as a run
// of points in `run`: every edge but those along the bin's sides, round the ring and back to the
// start.
template <typename Shore>
void forEachShore(const std::vector<MapPoint>& ring, const MapRect& bin, std::vector<MapPoint>& run,
                  Shore shore) {
    const size_t count = ring.size();
    if (count < 2) return;
    auto next = [&](size_t index) { return (index + 1) % count; };
    // Start just after an edge along a side, if there is one, so that no run is split at the
    // ring's start.
    size_t start = 0;
    for (size_t index = 0; index < count; ++index) {
        if (runsAlongASide(ring[index], ring[next(index)], bin)) {
            start = next(index);
            break;
        }
    }
    run.assign(1, ring[start]);
    for (size_t step = 0, index = start; step < count; ++step, index = next(index)) {
        const MapPoint& to = ring[next(index)];
        if (runsAlongASide(ring[index], to, bin)) {
            if (run.size() > 1) shore(run.data(), run.size());
            run.assign(1, to);
        } else {
            run.push_back(to);
        }
    }
    if (run.size() > 1) shore(run.data(), run.size());
}

// Calls `draw(bin, inView)` with every piece's bin that can reach the view. A view past the
// 180th meridian has pieces of its own for the copy of the world there.
template <typename Draw>
void forEachPieceInView(const std::vector<GshhgPiece>& pieces, const BaseMapViewport& viewport,
                        Draw draw) {
    for (const GshhgPiece& piece : pieces) {
        PieceInView inView(viewport, piece.xOffset);
        if (inView.meetsTheView(piece.bin->bounds)) draw(*piece.bin, inView);
    }
}

}  // namespace

void addShoreAreas(Path& path, const std::vector<GshhgPiece>& shores, GshhgArea area,
                   const BaseMapViewport& viewport) {
    // Filled edges are antialiased: half a pixel shows.
    const double tolerance = 0.5 * viewport.pixelSize();
    forEachPieceInView(shores, viewport, [&](const GshhgBin& bin, PieceInView& inView) {
        const auto keepsSidePoints = [&](MapPoint point) { return isOnASide(point, bin.bounds); };
        for (const auto& ring : bin.rings(area))
            inView.addRing(path, ring, tolerance, keepsSidePoints);
    });
}

void addShorelines(Path& path, const std::vector<GshhgPiece>& shores, GshhgArea area,
                   const BaseMapViewport& viewport) {
    // A line a pixel wide shows no finer detail than a pixel, and fewer points stroke faster.
    const double tolerance = viewport.pixelSize();
    std::vector<MapPoint> run;
    forEachPieceInView(shores, viewport, [&](const GshhgBin& bin, PieceInView& inView) {
        for (const auto& ring : bin.rings(area)) {
            forEachShore(ring, bin.bounds, run, [&](const MapPoint* first, size_t count) {
                inView.addLine(path, first, count, tolerance);
            });
        }
    });
}

void addLines(Path& path, const std::vector<GshhgPiece>& pieces, const BaseMapViewport& viewport) {
    const double tolerance = viewport.pixelSize();
    forEachPieceInView(pieces, viewport, [&](const GshhgBin& bin, PieceInView& inView) {
        for (const auto& line : bin.lines)
            inView.addLine(path, line.data(), line.size(), tolerance);
    });
}

}  // namespace platform

/*
 * Builds paths from lines and arcs and checks them in two ways: by filling them and probing
 * pixels, and by reading back the end point and last element. The pixel test goes from roundedRect
 * through fill to colorAt. The other tests look at the path itself and need no canvas.
 */
#include "platform/graphics/path.h"

#include <gtest/gtest.h>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

using kxtest::colorAt;

// The rounded rectangle of the marker label, built with arcs to points from corner to corner.
Path roundedRect(const Rect& rect, double radius) {
    // With the test's rect {0, 19, 50, 10} and radius 5, inner runs from x 5 to 45 and has both y
    // edges at 24, so the left and right sides have no straight part and the arcs meet as half
    // circles.
    const Rect inner = rect.insetBy(radius, radius);
    Path path;
    path.moveTo({inner.minX(), rect.minY()});
    path.lineTo({inner.maxX(), rect.minY()});
    path.addArcToPoint({rect.maxX(), rect.minY()}, {rect.maxX(), inner.minY()}, radius);
    path.lineTo({rect.maxX(), inner.maxY()});
    path.addArcToPoint({rect.maxX(), rect.maxY()}, {inner.maxX(), rect.maxY()}, radius);
    path.lineTo({inner.minX(), rect.maxY()});
    path.addArcToPoint({rect.minX(), rect.maxY()}, {rect.minX(), inner.maxY()}, radius);
    path.lineTo({rect.minX(), inner.minY()});
    path.addArcToPoint({rect.minX(), rect.minY()}, {inner.minX(), rect.minY()}, radius);
    path.closeSubpath();
    return path;
}

Image fill(const Path& path, Size size) {
    ImageCanvas canvas(size, 4.0);
    canvas.context().setFillColor(Color::redColor());
    canvas.context().fillPath(path);
    return canvas.image();
}

TEST(PathTest, ArcsToPointsMakeACapsuleWhenTheRadiusIsHalfTheHeight) {
    const Image image = fill(roundedRect({0, 19, 50, 10}, 5), {50, 30});
    struct Probe {
        Point at;
        bool inside;
    };
    // The corner probes lie in the rect but beyond the arcs: {1, 20} is about 5.7 from the arc
    // centre {5, 24}, more than the radius 5.
    const Probe probes[] = {
        {{25, 24}, true},    {{25, 19.2}, true},   {{25, 28.8}, true},    {{1, 24}, true},
        {{49, 24}, true},    {{0.5, 19.5}, false}, {{49.5, 28.5}, false}, {{1, 20}, false},
        {{25, 18.5}, false}, {{25, 29.5}, false},
    };
    for (const auto& probe : probes) {
        EXPECT_TRUE(
            colorAt(image, probe.at, probe.inside ? Color::redColor() : Color::clearColor(), 0.05))
            << probe.at.x << ", " << probe.at.y;
    }
}

TEST(PathTest, ArcToPointWithoutATurnIsALineToTheCorner) {
    Path path;
    path.moveTo({0, 0});
    path.addArcToPoint({10, 0}, {20, 0}, 5);
    EXPECT_EQ(path.currentPoint(), (Point{10, 0}));
    EXPECT_EQ(path.elements().back().kind, Path::Element::Kind::line);
}

TEST(PathTest, ArcToPointEndsWhereTheArcTouchesTheSecondLine) {
    Path path;
    path.moveTo({0, 0});
    path.addArcToPoint({10, 0}, {10, 10}, 4);
    // At a right-angled corner the arc touches both lines one radius away from it, here at {6, 0}
    // and {10, 4}.
    const Point end = *path.currentPoint();
    EXPECT_NEAR(end.x, 10, 1e-9);
    EXPECT_NEAR(end.y, 4, 1e-9);
}

}  // namespace
}  // namespace platform

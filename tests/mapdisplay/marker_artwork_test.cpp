#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "map/ksPlaneMarkerManager.h"
#include "tests/mapdisplay/marker_fixture.h"

namespace {

// Every stem the tables can answer, and the stem of the types they do not know.
std::set<std::string> stemsInUse() {
    const auto& markers = ksPlaneMarkerManager::sharedInstance();
    std::set<std::string> stems{"Generic_2"};
    for (const auto& [key, stem] : markers.partialDict())
        stems.insert(stem);
    for (const auto& [key, stem] : markers.fullDict())
        stems.insert(stem);
    return stems;
}

// A built marker picture as it lies in the resources: "<stem>_<letter>.png", or its "@2x" twin.
platform::Image builtMarker(const std::string& stem, const char* letter, int scale) {
    const std::string file = stem + "_" + letter + (scale == 2 ? "@2x" : "") + ".png";
    auto image = platform::Image::fromPNGFile(std::string(KX_RESOURCES_DIR) + "/" + file, scale);
    EXPECT_TRUE(image) << file;
    return image ? *image : platform::Image(1, 1, 1.0, {0u});
}

unsigned alphaAt(const platform::Image& image, int x, int y) {
    return image.pixel(x, y) >> 24;
}

// The pixels more than half covered: what a user sees of the aircraft's shape.
class Silhouette {
public:
    explicit Silhouette(const platform::Image& image)
        : width_(image.pixelWidth()), height_(image.pixelHeight()) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                inside_.push_back(alphaAt(image, x, y) > 127);
        }
    }

    bool at(int x, int y) const { return inside_[static_cast<size_t>(y * width_ + x)]; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The share of the pixels in either shape that lie in both.
    double overlapWith(const Silhouette& other) const {
        int both = 0;
        int either = 0;
        for (size_t i = 0; i < inside_.size(); ++i) {
            both += inside_[i] && other.inside_[i];
            either += inside_[i] || other.inside_[i];
        }
        return either == 0 ? 1.0 : static_cast<double>(both) / either;
    }

    // The same share between the shape and its mirror image across the vertical centre line.
    double mirrorOverlap() const {
        int both = 0;
        int either = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const bool mirrored = at(width_ - 1 - x, y);
                both += at(x, y) && mirrored;
                either += at(x, y) || mirrored;
            }
        }
        return either == 0 ? 1.0 : static_cast<double>(both) / either;
    }

    // The first and last rows holding any of the shape.
    int topRow() const {
        int y = 0;
        while (y < height_ && !rowHasAny(y))
            ++y;
        return y;
    }
    int bottomRow() const {
        int y = height_ - 1;
        while (y >= 0 && !rowHasAny(y))
            --y;
        return y;
    }
    // The columns the shape spans across all rows, and down all columns, in pixels.
    int span() const {
        int left = width_;
        int right = -1;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (!at(x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return right - left + 1;
    }
    int length() const { return bottomRow() - topRow() + 1; }

    // The width of the run of the shape that crosses the centre line in row `y`: the fuselage,
    // or whatever joins it there, but not engines or wingtips standing apart.
    int centreRunWidth(int y) const {
        int left = width_ / 2 - 1;
        int right = width_ / 2;
        if (!at(left, y) && !at(right, y)) return 0;
        if (!at(left, y)) left = right;
        if (!at(right, y)) right = left;
        while (left > 0 && at(left - 1, y))
            --left;
        while (right < width_ - 1 && at(right + 1, y))
            ++right;
        return right - left + 1;
    }
    // The widest centre run among the rows of a band, first to last included.
    int widestCentreRun(int first, int last) const {
        int widest = 0;
        for (int y = first; y <= last; ++y)
            widest = std::max(widest, centreRunWidth(y));
        return widest;
    }

private:
    bool rowHasAny(int y) const {
        for (int x = 0; x < width_; ++x) {
            if (at(x, y)) return true;
        }
        return false;
    }

    int width_;
    int height_;
    std::vector<bool> inside_;
};

class MarkerArtworkTest : public kxtest::MarkerFixture {};

TEST_F(MarkerArtworkTest, EveryStemHasItsColoursAndShadow) {
    const auto stems = stemsInUse();
    EXPECT_EQ(stems.size(), 26u);
    auto& catalog = platform::ImageCatalog::shared();
    for (const auto& stem : stems) {
        for (const char* letter : {"R", "Y", "B", "W", "O", "S"}) {
            const std::string name = stem + "_" + letter + ".png";
            SCOPED_TRACE(name);
            const auto image = catalog.imageNamed(name);
            ASSERT_TRUE(image);
            // Small enough to sit above the label band of an aircraft's view.
            EXPECT_EQ(image->size(), (platform::Size{18, 18}));
            EXPECT_FALSE(image->colorAt(9, 9).isClear());  // an aircraft at the centre
        }
    }
}

// Nothing of the turned picture or its shadow is cut off by the square it is drawn in. The
// smoothing of a turned picture may leave a faint fringe on the outermost pixels; a cut-off
// wingtip or shadow paints them at its full strength (the shadow's is 0.35).
TEST_F(MarkerArtworkTest, TurnsWithoutClipping) {
    constexpr unsigned kFaintFringe = 25;  // alpha of 255
    for (const auto& stem : stemsInUse()) {
        for (int rotation = 0; rotation < 360; rotation += 10) {
            SCOPED_TRACE(stem + " at " + std::to_string(rotation));
            const auto image =
                ksPlaneMarkerManager::sharedInstance().rotatedImageNamed(stem, rotation, "R");
            ASSERT_TRUE(image);
            const int last = image->pixelWidth() - 1;
            unsigned strongest = 0;
            for (int i = 0; i <= last; ++i) {
                for (const unsigned alpha : {alphaAt(*image, i, 0), alphaAt(*image, i, last),
                                             alphaAt(*image, 0, i), alphaAt(*image, last, i)}) {
                    strongest = std::max(strongest, alpha);
                }
            }
            EXPECT_LE(strongest, kFaintFringe);
        }
    }
}

// So that a marker reads on a world map, every aircraft reaches across most of the circle it
// turns in (16 points across, once its shadow's two points are left for): at least 12.5 points
// in its longer direction, as the pictures at scale 2 show it.
TEST_F(MarkerArtworkTest, FillsTheCircleItTurnsIn) {
    for (const auto& stem : stemsInUse()) {
        SCOPED_TRACE(stem);
        const Silhouette shape(builtMarker(stem, "W", 2));
        EXPECT_GE(std::max(shape.span(), shape.length()), 25);
    }
}

// Nose up: the picture is its own mirror image across the vertical centre line (as an aircraft
// seen from above is), and its top end is the narrow one: the nose, or a rotor blade, against the
// tailplane at the bottom. Drawn nose down or sideways, one of the two fails.
TEST_F(MarkerArtworkTest, PointsItsNoseUp) {
    for (const auto& stem : stemsInUse()) {
        SCOPED_TRACE(stem);
        const Silhouette shape(builtMarker(stem, "W", 2));
        EXPECT_GE(shape.mirrorOverlap(), 0.95);
        const int top = shape.topRow();
        const int bottom = shape.bottomRow();
        const int band = std::max(1, shape.length() / 5);
        EXPECT_LT(shape.widestCentreRun(top, top + band - 1),
                  shape.widestCentreRun(bottom - band + 1, bottom));
    }
}

// No two stems are nearly the same picture: of the pixels either silhouette covers, under 85% lie
// in both at scale 2. At scale 1 the pictures have a quarter of the pixels, so small features
// such as engine pods merge; there every pair still differs in over 5% of them.
TEST_F(MarkerArtworkTest, TellsEveryPairOfStemsApart) {
    const struct {
        int scale;
        double mostOverlap;
    } scales[] = {{2, 0.85}, {1, 0.95}};
    const auto stems = stemsInUse();
    for (const auto& s : scales) {
        std::vector<std::pair<std::string, Silhouette>> shapes;
        for (const auto& stem : stems)
            shapes.emplace_back(stem, Silhouette(builtMarker(stem, "W", s.scale)));
        for (size_t i = 0; i < shapes.size(); ++i) {
            for (size_t j = i + 1; j < shapes.size(); ++j) {
                EXPECT_LT(shapes[i].second.overlapWith(shapes[j].second), s.mostOverlap)
                    << shapes[i].first << " and " << shapes[j].first << " at scale " << s.scale;
            }
        }
    }
}

TEST_F(MarkerArtworkTest, ColoursTheFillByLetter) {
    const struct {
        const char* letter;
        platform::Color fill;
    } cases[] = {
        {"R", platform::Color::rgba(0.91, 0.15, 0.17)},
        {"Y", platform::Color::rgba(1, 0.83, 0)},
        {"B", platform::Color::gray(0.12)},
        {"W", platform::Color::whiteColor()},
        {"O", platform::Color::rgba(1, 0.54, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // The middle of a wide-body's fuselage, drawn at scale 2.
        const platform::Color at = builtMarker("B777", c.letter, 2).colorAt(17, 18);
        EXPECT_NEAR(at.red, c.fill.red, 0.05);
        EXPECT_NEAR(at.green, c.fill.green, 0.05);
        EXPECT_NEAR(at.blue, c.fill.blue, 0.05);
    }
}

}  // namespace

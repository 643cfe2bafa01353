#include <gtest/gtest.h>

#include <set>
#include <string>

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

// True when no pixel on the image's outermost ring is painted: nothing was cut off.
bool clearAtTheEdges(const platform::Image& image) {
    const int right = image.pixelWidth() - 1;
    const int bottom = image.pixelHeight() - 1;
    for (int x = 0; x <= right; ++x) {
        if (image.pixel(x, 0) != 0u || image.pixel(x, bottom) != 0u) return false;
    }
    for (int y = 0; y <= bottom; ++y) {
        if (image.pixel(0, y) != 0u || image.pixel(right, y) != 0u) return false;
    }
    return true;
}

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

TEST_F(MarkerArtworkTest, TurnsWithoutClipping) {
    for (const auto& stem : stemsInUse()) {
        for (const int rotation : {0, 40, 90, 130, 220, 310}) {
            SCOPED_TRACE(stem + " at " + std::to_string(rotation));
            const auto image =
                ksPlaneMarkerManager::sharedInstance().rotatedImageNamed(stem, rotation, "R");
            ASSERT_TRUE(image);
            EXPECT_TRUE(clearAtTheEdges(*image));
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
        // Inside a wide-body's left wing, drawn at scale 2.
        const auto image = platform::Image::fromPNGFile(
            std::string(KX_RESOURCES_DIR) + "/B777_" + c.letter + "@2x.png", 2.0);
        ASSERT_TRUE(image);
        const platform::Color at = image->colorAt(12, 21);
        EXPECT_NEAR(at.red, c.fill.red, 0.05);
        EXPECT_NEAR(at.green, c.fill.green, 0.05);
        EXPECT_NEAR(at.blue, c.fill.blue, 0.05);
    }
}

}  // namespace

/*
 * Exercises the one shared marker manager: its two type tables, its rounding of headings, and the
 * pictures it turns, lays over a shadow and keeps. A request is a stem, a heading and a colour
 * letter; the heading is rounded to tens, and the result is cached under a key such as
 * "B737_R.png_90". The manager and its cache outlast each test, so tests that count entries
 * compare with a count taken earlier in the same test rather than with a fixed number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "map/ksPlaneMarkerManager.h"
#include "tests/mapdisplay/marker_fixture.h"

namespace {

using kxtest::kOpaqueBlue;
using kxtest::kOpaqueRed;

ksPlaneMarkerManager& markers() {
    return ksPlaneMarkerManager::sharedInstance();
}

// Both tables are searched by exact key. "BE2" is in the full table but not the partial one, and
// "BE20" is in neither, so no lookup falls back on a shorter key or on the other table.
TEST(MarkerTablesTest, LookUpTheirKeysAsGiven) {
    struct Case {
        bool partial;
        const char* key;
        const char* stem;  // nullptr: not in the table
    };
    const Case cases[] = {
        {true, "B73", "B737"},
        {true, "A31", "A320"},
        {true, "A32", "A320"},
        {true, "DH8", "Saab_340"},
        {true, "EC5", "Helicopter"},
        {true, "C56", "C_Citation"},
        {true, "BE2", nullptr},
        {false, "C17", "A380"},
        {false, "C172", "Cessna_172"},
        {false, "BE2", "Saab_340"},
        {false, "BE20", nullptr},
        {false, "E6", "B_E3"},
        {false, "MD88", "MD11"},
        {false, "RJ1H", "BAE146"},
        {false, "GLID", "Glider"},
        {false, "SR20", "GenericSquareWIng"},
        // Listed under both the twin turboprop and the single; the single wins.
        {false, "P28A", "GenericSquareWIng"},
        {false, "B738", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto& table = c.partial ? markers().partialDict() : markers().fullDict();
        const auto found = table.find(c.key);
        if (!c.stem) {
            EXPECT_EQ(found, table.end());
        } else {
            ASSERT_NE(found, table.end());
            EXPECT_EQ(found->second, c.stem);
        }
    }
    EXPECT_EQ(markers().partialDict().size(), 16u);
    EXPECT_EQ(markers().fullDict().size(), 62u);  // 63 entries, "P28A" twice
}

// Halves round up, so 5 gives 10 and 355 gives 360, which stays 360 and does not wrap to 0.
// Results are held between 0 and 360: 725 ends at 360, not 5, and -5 at 0. NaN has no nearest ten
// and gives 0.
TEST(MarkerRotationTest, RoundsToTensWithinAFullTurn) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double rotation;
        int rounded;
    } cases[] = {
        {0, 0},      {4, 0},     {5, 10},   {14, 10},          {90, 90},   {355, 360},
        {358, 360},  {364, 360}, {-4, 0},   {-5, 0},           {725, 360}, {1e300, 360},
        {-1e300, 0}, {inf, 360}, {-inf, 0}, {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ksPlaneMarkerManager::roundedRotation(c.rotation), c.rounded) << c.rotation;
    }
}

// Whatever still runs while the process ends (an exit handler, a thread's last drawing) finds the
// one instance whole: it is made once and never destroyed.
TEST(MarkerManagerDeathTest, TheInstanceOutlivesTheEndOfTheProcess) {
    // The statement runs in a child process whose exit code tells the outcome: 0 when the cached
    // picture is still found, 1 when it is gone, 2 when it could not be made. A 3 would mean the
    // exit handler never ran.
    EXPECT_EXIT(
        {
            // Registered before the instance is made, so it runs after whatever is destroyed at
            // exit.
            std::atexit([] {
                const auto& cache = ksPlaneMarkerManager::sharedInstance().cache();
                // _Exit ends the process from inside the handler, so this code replaces the 3
                // passed to exit.
                std::_Exit(cache.objectForKey("B737_R.png_90") ? 0 : 1);
            });
            platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
            if (!markers().rotatedImageNamed("B737", 90, "R")) std::_Exit(2);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}

class MarkerImageTest : public kxtest::MarkerFixture {
protected:
    MarkerImageTest() {
        // A 20-point picture with its nose pixel at the top centre, a shadow pixel at its centre.
        writePicture("Probe_R.png", 20, {{{10, 1}, kOpaqueRed}});
        // The shadow pixel starts at the centre, so wherever it lands beyond the turn itself shows
        // how far the shadow was shifted.
        writePicture("Probe_S.png", 20, {{{10, 10}, kOpaqueBlue}});
        // An odd size: turned about (12, 12), not about its true centre.
        writePicture("Odd_R.png", 25, {{{12, 12}, kOpaqueRed}});
        writePicture("Odd_S.png", 25, {});
        // Has no matching _S picture, so a request for it must fail although the marker itself
        // exists.
        writePicture("NoShadow_R.png", 20, {{{10, 1}, kOpaqueRed}});
    }
};

// The turn is about (10, 10), measured from pixel centres. At 90 degrees the nose at (10.5, 1.5)
// goes to (18.5, 10.5), pixel (18, 10). The shadow is also shifted 2 pixels towards the nose: up
// at 0 degrees, from (10, 10) to (10, 8), and right at 90, from (9, 10) to (11, 10).
TEST_F(MarkerImageTest, TurnsTheMarkerClockwiseWithItsShadowAhead) {
    const struct {
        int rotation;
        int noseX, noseY;
        int shadowX, shadowY;
    } cases[] = {
        {0, 10, 1, 10, 8},
        {90, 18, 10, 11, 10},
        {180, 9, 18, 9, 11},
        {270, 1, 9, 8, 9},
    };
    ASSERT_EQ(markers().deviceScale(), 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        const auto image = markers().rotatedImageNamed("Probe", c.rotation, "R");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 20);
        EXPECT_EQ(image->pixel(c.noseX, c.noseY), kOpaqueRed);
        EXPECT_EQ(image->pixel(c.shadowX, c.shadowY), kOpaqueBlue);
    }
    EXPECT_EQ(markers().rotatedImageNamed("Probe", 90, "R")->pixel(10, 1), 0u);
}

// About (12, 12) the pixel centre (12.5, 12.5) turns to (11.5, 12.5), which is pixel (11, 12).
// About the true centre, 12.5, it would have stayed in place.
TEST_F(MarkerImageTest, TurnsAnOddSizeAboutTheTruncatedHalves) {
    const auto image = markers().rotatedImageNamed("Odd", 90, "R");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(11, 12), kOpaqueRed);
    EXPECT_EQ(image->pixel(12, 12), 0u);
}

TEST_F(MarkerImageTest, CachesEachRoundedRotationOnce) {
    auto& cache = markers().cache();
    EXPECT_EQ(cache.name(), "ksMarkerCache");
    const auto north = markers().rotatedImageNamed("Probe", 0, "R");
    const auto almostNorth = markers().rotatedImageNamed("Probe", 358, "R");
    ASSERT_TRUE(north && almostNorth);
    EXPECT_TRUE(cache.objectForKey("Probe_R.png_0"));
    EXPECT_TRUE(cache.objectForKey("Probe_R.png_360"));
    EXPECT_EQ(north->pixels(), almostNorth->pixels());  // same look, two entries

    // Taken after both entries exist; heading 2 rounds to 0 and must add none.
    const std::size_t entries = cache.count();
    const auto again = markers().rotatedImageNamed("Probe", 2, "R");
    ASSERT_TRUE(again);
    EXPECT_EQ(&again->pixels(), &north->pixels());  // served, not drawn again
    EXPECT_EQ(cache.count(), entries);
}

TEST_F(MarkerImageTest, AnswersNothingAndCachesNothingForAMissingImage) {
    const std::size_t before = markers().cache().count();
    const struct {
        const char* stem;
        const char* colour;
    } cases[] = {{"NoShadow", "R"}, {"NoShadow", "R"}, {"Probe", "Q"}, {"Unknown", "R"}};
    // "NoShadow" is asked for twice, so a first failure must not leave something that answers the
    // second request.
    for (const auto& c : cases) {
        EXPECT_FALSE(markers().rotatedImageNamed(c.stem, 90, c.colour)) << c.stem << c.colour;
    }
    EXPECT_EQ(markers().cache().count(), before);
    EXPECT_FALSE(markers().cache().objectForKey("NoShadow_R.png_90"));
}

TEST_F(MarkerImageTest, DrawsAHeadingThatIsNotANumberPointingNorth) {
    const auto image = markers().rotatedImageNamed("Probe", std::nan(""), "R");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(10, 1), kOpaqueRed);
    EXPECT_TRUE(markers().cache().objectForKey("Probe_R.png_0"));
}

}  // namespace

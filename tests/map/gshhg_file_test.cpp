/*
 * Checks a reader of binned shoreline and line files against small netCDF files made for the
 * purpose. A test fills in a fixture, the fixture is written to a temporary folder, and the reader
 * opens it as shorelines or as lines. Both opening a file and reading a bin give either a result
 * or a string saying what went wrong, so the tests look at which of the two came back before using
 * it. The bin, segment and point numbers expected here follow from how the fixture writer lays out
 * its arrays.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/map/gshhg_binned_file.h"
#include "tests/map/gshhg_fixture.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using kxtest::FixtureFile;
using Kind = GshhgBinnedFile::Kind;

class GshhgFileTest : public testing::Test {
protected:
    // The file written from `fixture`, opened, or the reason it would not open.
    GshhgBinnedFile::Result<std::unique_ptr<GshhgBinnedFile>> openWritten(
        const FixtureFile& fixture, Kind kind) {
        kxtest::writeBinnedFile(folder / "binned.nc", fixture);
        return GshhgBinnedFile::open(folder / "binned.nc", kind);
    }
    // Keeps the opened file in the member, so the reference returned lasts only until the next
    // call replaces it. If the file did not open, the reason is recorded first, and std::get then
    // throws and ends the test.
    const GshhgBinnedFile& opened(const FixtureFile& fixture, Kind kind) {
        auto result = openWritten(fixture, kind);
        if (auto* problem = std::get_if<std::string>(&result)) ADD_FAILURE() << *problem;
        file = std::move(std::get<std::unique_ptr<GshhgBinnedFile>>(result));
        return *file;
    }

    kxtest::TempFolder folder;
    // Declared after the folder and so destroyed before it: the reader goes before the folder its
    // file lies in.
    std::unique_ptr<GshhgBinnedFile> file;
};

TEST_F(GshhgFileTest, NumbersBinsRowByRowFromTheNorthWest) {
    const auto& crude = opened({}, Kind::shore);
    EXPECT_EQ(crude.binDegrees(), 20.0);
    EXPECT_EQ(crude.columns(), 18);
    EXPECT_EQ(crude.rows(), 9);
    // Bins of 20 degrees make 18 columns and 9 rows, numbered 0 to 161. Bin 0 spans latitudes 70
    // to 90, so its south-west corner is at 70, not 90.
    EXPECT_EQ(crude.southWestCorner(0), (Coordinate{70, 0}));
    EXPECT_EQ(crude.southWestCorner(17), (Coordinate{70, 340}));
    // The column comes first, then the row: column 2 starts at 40 east, and row 1 spans 50 to 70
    // north, which is bin 1 * 18 + 2 = 20.
    EXPECT_EQ(crude.southWestCorner(crude.binAt(2, 1)), (Coordinate{50, 40}));
    EXPECT_EQ(crude.southWestCorner(161), (Coordinate{-90, 340}));
}

TEST_F(GshhgFileTest, ReadsABinsCornersSidesAndPoints) {
    FixtureFile fixture;
    fixture.binMinutes = 120;  // 2-degree bins, as the high files
    // A segment is its level, entry side, exit side and points. The second repeats its first point
    // to close itself, and all three points must come back. Bin 9 has no segments, so its first
    // segment number is 2, one past the last in the file, and it must still read as an empty bin.
    fixture.bins = {
        {5,
         {1, 0, 2, 3},
         {{1, 3, 0, {{0, 32768}, {65535, 0}}}, {2, 4, 4, {{100, 200}, {300, 400}, {100, 200}}}}},
        {9, {1, 1, 1, 1}, {}}};
    const auto& high = opened(fixture, Kind::shore);
    EXPECT_EQ(high.columns(), 180);
    const auto read = high.shoreBin(5);
    ASSERT_TRUE(std::holds_alternative<ShoreBinData>(read)) << std::get<std::string>(read);
    const auto& bin = std::get<ShoreBinData>(read);
    EXPECT_EQ(bin.cornerLevels, (std::array<int, 4>{1, 0, 2, 3}));
    ASSERT_EQ(bin.segments.size(), 2u);
    EXPECT_EQ(bin.segments[0].level, 1);
    EXPECT_EQ(bin.segments[0].entry, BinSide::west);
    EXPECT_EQ(bin.segments[0].exit, BinSide::south);
    // Offsets above 32767 are stored as negative shorts and read back as what they are.
    EXPECT_EQ(bin.segments[0].points, (std::vector<BinPoint>{{0, 32768 / 65535.0}, {1, 0}}));
    EXPECT_EQ(bin.segments[1].level, 2);
    EXPECT_EQ(bin.segments[1].entry, BinSide::none);
    EXPECT_EQ(bin.segments[1].points.size(), 3u);
    EXPECT_FALSE(bin.segments[0].riverLake);
    EXPECT_FALSE(bin.segments[1].riverLake);

    const auto empty = high.shoreBin(9);
    ASSERT_TRUE(std::holds_alternative<ShoreBinData>(empty));
    EXPECT_TRUE(std::get<ShoreBinData>(empty).segments.empty());
    EXPECT_EQ(std::get<ShoreBinData>(empty).cornerLevels, (std::array<int, 4>{1, 1, 1, 1}));
}

// The data marks a lake that is a reach of a river by its polygon's negative area; only lakes
// are river-lakes.
TEST_F(GshhgFileTest, TellsTheRiverLakesByTheirPolygonsNegativeArea) {
    // One shape serves all four segments, so only level and area can tell them apart.
    const std::vector<std::pair<int, int>> square = {
        {100, 100}, {100, 200}, {200, 200}, {200, 100}};
    FixtureFile fixture;
    fixture.bins = {{5,
                     {1, 1, 1, 1},
                     {{2, 4, 4, square}, {2, 4, 4, square}, {1, 4, 4, square}, {3, 4, 4, square}}}};
    // Starts at 1 to leave the first lake with a positive area; the other three get negative ones,
    // at levels 2, 1 and 3.
    for (size_t s = 1; s < 4; ++s)
        fixture.bins[0].segments[s].riverLake = true;
    const auto read = opened(fixture, Kind::shore).shoreBin(5);
    ASSERT_TRUE(std::holds_alternative<ShoreBinData>(read)) << std::get<std::string>(read);
    std::vector<bool> riverLakes;
    for (const auto& segment : std::get<ShoreBinData>(read).segments)
        riverLakes.push_back(segment.riverLake);
    EXPECT_EQ(riverLakes, (std::vector<bool>{false, true, false, false}));
}

TEST_F(GshhgFileTest, ReadsBordersAndRiversWithTheirLevels) {
    FixtureFile fixture;
    fixture.lines = true;
    // The sides and corner levels given here are not written to a line file. Offset 65535 is
    // stored as the short -1 and must read back as 1, the far side of the bin.
    fixture.bins = {{20, {}, {{1, 0, 0, {{0, 0}, {65535, 65535}}}, {3, 0, 0, {{5, 5}, {6, 6}}}}}};
    const auto& borders = opened(fixture, Kind::line);
    const auto read = borders.lineBin(20);
    ASSERT_TRUE(std::holds_alternative<std::vector<LineSegment>>(read));
    const auto& lines = std::get<std::vector<LineSegment>>(read);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].points, (std::vector<BinPoint>{{0, 0}, {1, 1}}));
    EXPECT_EQ(lines[1].level, 3);
    // A line file is not read as shorelines, nor the other way round.
    EXPECT_TRUE(std::holds_alternative<std::string>(borders.shoreBin(20)));
}

TEST_F(GshhgFileTest, RefusesFilesAndBinsThatDoNotHoldTogether) {
    // Gives an empty string when the file opens, so the searches below find nothing and a file
    // wrongly accepted fails the test.
    const auto problemOpening = [&](const FixtureFile& fixture, Kind kind) -> std::string {
        auto result = openWritten(fixture, kind);
        const auto* problem = std::get_if<std::string>(&result);
        return problem ? *problem : "";
    };
    FixtureFile tooFewColumns;
    // 17 columns of 20 degrees reach only 340 of the 360.
    tooFewColumns.columns = 17;
    EXPECT_NE(problemOpening(tooFewColumns, Kind::shore).find("do not cover the world"),
              std::string::npos);

    FixtureFile pointsPastTheEnd;
    // The segment is said to start at point 1000, while the file holds two points.
    pointsPastTheEnd.bins = {{3, {}, {{1, 4, 4, {{1, 1}, {2, 2}}, 1000}}}};
    EXPECT_NE(problemOpening(pointsPastTheEnd, Kind::shore).find("points past the end"),
              std::string::npos);

    FixtureFile unknownPolygon;
    unknownPolygon.bins = {{3, {}, {{1, 4, 4, {{1, 1}, {2, 2}}}}}};
    unknownPolygon.bins[0].segments[0].polygon = 1;  // the file has one polygon, 0
    EXPECT_NE(problemOpening(unknownPolygon, Kind::shore).find("a polygon the file does not have"),
              std::string::npos);

    // A border file opened as shorelines lacks their variables, and says which.
    FixtureFile lines;
    lines.lines = true;
    EXPECT_NE(problemOpening(lines, Kind::shore).find("Embedded_node_levels_in_a_bin"),
              std::string::npos);

    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // file is opened.
    std::ofstream(folder / "garbage.nc") << "not netCDF at all";
    const auto garbage = GshhgBinnedFile::open(folder / "garbage.nc", Kind::shore);
    ASSERT_TRUE(std::holds_alternative<std::string>(garbage));
    EXPECT_NE(std::get<std::string>(garbage).find("garbage.nc"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<std::string>(
        GshhgBinnedFile::open(folder / "missing.nc", Kind::shore)));

    // A bin claiming more segments than the file holds opens, but that bin reads as a failure,
    // and so does a bin that is not there.
    FixtureFile claimsTooMany;
    claimsTooMany.bins = {{7, {}, {{1, 4, 4, {{1, 1}, {2, 2}, {1, 1}}}}}};
    // The file holds one segment, number 0, while the bin claims 0 to 4.
    claimsTooMany.segmentsOfLastBin = 5;
    const auto& claiming = opened(claimsTooMany, Kind::shore);
    const auto read = claiming.shoreBin(7);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_NE(std::get<std::string>(read).find("segments past the end"), std::string::npos);
    // One past the last bin, 161.
    EXPECT_TRUE(std::holds_alternative<std::string>(claiming.shoreBin(162)));
    EXPECT_TRUE(std::holds_alternative<std::string>(claiming.shoreBin(-1)));
}

}  // namespace
}  // namespace platform

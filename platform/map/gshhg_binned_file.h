#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/map/geometry.h"

namespace platform {

class NetcdfReader;

// A point of the data inside its bin: how far east and north of the bin's south-west corner it
// lies, as fractions of the bin's side (0 to 1).
struct BinPoint {
    double east = 0.0;
    double north = 0.0;
    bool operator==(const BinPoint&) const = default;
};

// The sides of a bin, numbered as the data numbers them; `none` for a piece of shoreline that is
// a whole polygon inside the bin and meets no side.
enum class BinSide : int { south = 0, east = 1, north = 2, west = 3, none = 4 };

// A piece of one shoreline polygon inside a bin, entering the bin at `entry` and leaving at
// `exit`. It runs with land on its left (north up): anticlockwise round land and islands,
// clockwise round lakes and ponds.
struct ShoreSegment {
    int level = 1;  // 1 land, 2 lake, 3 island in a lake, 4 pond in such an island
    BinSide entry = BinSide::none;
    BinSide exit = BinSide::none;
    std::vector<BinPoint> points;
    // A lake that is a reach of a river too wide to be drawn as a line (the data gives these
    // polygons a negative area).
    bool riverLake = false;
};

struct ShoreBinData {
    // The level of the deepest polygon holding each corner: south-west, south-east, north-east,
    // north-west. A bin that no shoreline crosses is land or water by these.
    std::array<int, 4> cornerLevels{};
    std::vector<ShoreSegment> segments;
};

// A piece of a border or a river inside a bin.
struct LineSegment {
    int level = 0;  // the data's own: for borders 1 national, 2 internal, 3 maritime; for
                    // rivers 0 double-lined, 1 permanent major, 2 additional major, and so on
    std::vector<BinPoint> points;
};

// One binned file of the GSHHG data as GMT ships it (netCDF): the world cut into square bins
// (20 degrees on a side in the crude files down to 2 in the high ones), numbered row by row from
// the bin at 90 N, 0 E eastward, and the shorelines, borders or rivers cut into pieces per bin
// with their points as 16-bit fractions of the bin. Opening reads the bin and segment indexes;
// each bin's points are read when asked for. Any number of threads may read at once.
class GshhgBinnedFile {
public:
    enum class Kind { shore, line };
    template <typename Value>
    using Result = std::variant<Value, std::string>;

    static Result<std::unique_ptr<GshhgBinnedFile>> open(const std::filesystem::path& path,
                                                         Kind kind);
    ~GshhgBinnedFile();

    const std::filesystem::path& path() const;
    double binDegrees() const { return binDegrees_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int binCount() const { return columns_ * rows_; }
    // The bin in a column (counted eastward from 0 E) and a row (southward from 90 N), and a
    // bin's south-west corner (longitude 0 to 360 east).
    int binAt(int column, int row) const { return row * columns_ + column; }
    Coordinate southWestCorner(int bin) const;

    // A bin's shoreline pieces (shore files only), or why they cannot be read.
    Result<ShoreBinData> shoreBin(int bin) const;
    // A bin's border or river pieces (line files only).
    Result<std::vector<LineSegment>> lineBin(int bin) const;

private:
    GshhgBinnedFile(std::unique_ptr<NetcdfReader> file, Kind kind);
    std::string loadIndexes();
    std::string loadRiverLakes();
    // The first segment of a bin and how many it has, checked against the segment index.
    Result<std::pair<size_t, size_t>> segmentsOf(int bin) const;
    // The points of `count` segments from `first` on, read in one range.
    Result<std::vector<std::vector<BinPoint>>> segmentPoints(size_t first, size_t count) const;
    // A bin's first segment and the points of each of its segments, from a file of `kind`.
    struct BinPieces {
        size_t firstSegment;
        std::vector<std::vector<BinPoint>> points;
    };
    Result<BinPieces> piecesOf(int bin, Kind kind) const;

    std::unique_ptr<NetcdfReader> file_;
    Kind kind_;
    double binDegrees_ = 0.0;
    int columns_ = 0;
    int rows_ = 0;
    size_t points_ = 0;
    // Per bin.
    std::vector<int32_t> firstSegment_;
    std::vector<int32_t> segmentCount_;
    std::vector<int32_t> nodeLevels_;  // shore files: the corners' levels, 3 bits each
    // Per segment.
    std::vector<int32_t> firstPoint_;
    std::vector<int32_t> pointCount_;
    std::vector<int32_t> level_;
    std::vector<int32_t> sides_;   // shore files: entry side times 8 plus exit side
    std::vector<bool> riverLake_;  // shore files
};

}  // namespace platform

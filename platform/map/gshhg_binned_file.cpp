/*
 * Reads one netCDF file of shorelines, or of borders and rivers, cut into bins. Opening loads the
 * per-bin and per-segment indexes into parallel vectors that do not change afterwards; a request
 * for a bin goes from its number to a range of segments, then to a range of points, and only those
 * points are read from the file. Shore and line files store counts and levels differently, but
 * loading brings both into the same vectors, so one path serves both up to the last step. Failures
 * travel as texts in the result, not as exceptions thrown here.
 */
#include "platform/map/gshhg_binned_file.h"

#include <algorithm>
#include <utility>

#include "platform/map/netcdf_reader.h"

namespace platform {
namespace {

// The divisor is 65535, not 65536, so that the largest stored offset gives exactly 1.0 and a point
// on the bin's far side lies on that side.
constexpr double kFractionSteps = 65535.0;  // a point's offset in the bin, as stored

// The pointer leads into `result` and is null on success, so the result must outlive its use. Code
// that wants to move the text out calls std::get_if on a non-const result instead.
template <typename Value>
const std::string* problemIn(const std::variant<Value, std::string>& result) {
    return std::get_if<std::string>(&result);
}

// A shore segment's points, level and sides, packed into one integer: the point count above the
// ninth bit, then three bits each of level, entry side and exit side.
struct PackedShoreSegment {
    // For example 2699 is 5 * 512 + 2 * 64 + 1 * 8 + 3: five points, level 2, entering at side 1
    // (east) and leaving at side 3 (west). A negative value gives a negative point count, which
    // loadIndexes refuses.
    int32_t packed;
    int32_t pointCount() const { return packed >> 9; }
    int32_t level() const { return (packed >> 6) & 7; }
    int32_t entry() const { return (packed >> 3) & 7; }
    int32_t exit() const { return packed & 7; }
};

// Three bits can hold 0 to 7; everything outside the four real sides becomes `none`, so the cast
// never makes an enumerator that does not exist.
BinSide sideFrom(int32_t value) {
    return value >= 0 && value <= 3 ? static_cast<BinSide>(value) : BinSide::none;
}

}  // namespace

GshhgBinnedFile::Result<std::unique_ptr<GshhgBinnedFile>> GshhgBinnedFile::open(
    const std::filesystem::path& path, Kind kind) {
    auto opened = NetcdfReader::open(path);
    if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<GshhgBinnedFile> file(
        new GshhgBinnedFile(std::move(std::get<std::unique_ptr<NetcdfReader>>(opened)), kind));
    // If the indexes are refused, the half-loaded object is destroyed on return and the caller
    // gets only the text.
    if (std::string problem = file->loadIndexes(); !problem.empty()) return problem;
    return file;
}

GshhgBinnedFile::GshhgBinnedFile(std::unique_ptr<NetcdfReader> file, Kind kind)
    : file_(std::move(file)), kind_(kind) {}

// Defined here, where NetcdfReader is a complete type; the header only declares it, and destroying
// the unique_ptr needs the full definition.
GshhgBinnedFile::~GshhgBinnedFile() = default;

const std::filesystem::path& GshhgBinnedFile::path() const {
    return file_->path();
}

// Reads the layout and the indexes, and checks that they agree with each other: every bin's
// segments and every segment's points lie inside the file. An empty text when all is well.
std::string GshhgBinnedFile::loadIndexes() {
    const auto minutes = file_->scalar("Bin_size_in_minutes");
    const auto columns = file_->scalar("N_bins_in_360_longitude_range");
    const auto rows = file_->scalar("N_bins_in_180_degree_latitude_range");
    for (const auto* result : {&minutes, &columns, &rows}) {
        if (const auto* problem = problemIn(*result)) return *problem;
    }
    const int64_t binMinutes = std::get<int64_t>(minutes);
    // Bins of 20 degrees have 1200 minutes, so 18 columns (21600) and 9 rows (10800) pass. Since
    // the minutes are positive, passing also means that columns and rows are positive, which
    // southWestCorner needs to divide by columns_.
    if (binMinutes <= 0 || binMinutes * std::get<int64_t>(columns) != 360 * 60 ||
        binMinutes * std::get<int64_t>(rows) != 180 * 60) {
        return path().string() + ": its bins do not cover the world";
    }
    binDegrees_ = static_cast<double>(binMinutes) / 60.0;
    columns_ = static_cast<int>(std::get<int64_t>(columns));
    rows_ = static_cast<int>(std::get<int64_t>(rows));

    const auto points = file_->length("Relative_longitude_from_SW_corner_of_bin");
    if (const auto* problem = problemIn(points)) return *problem;
    points_ = std::get<size_t>(points);

    const auto read = [&](const char* variable, std::vector<int32_t>& into) -> std::string {
        auto values = file_->values(variable);
        if (auto* problem = std::get_if<std::string>(&values)) return std::move(*problem);
        into = std::move(std::get<std::vector<int32_t>>(values));
        return {};
    };
    std::vector<int32_t> packed;
    const bool shore = kind_ == Kind::shore;
    // The first three variables are common to both kinds. The last two differ: a shore file gives
    // corner levels and a packed integer per segment, a line file gives point counts and levels
    // outright.
    for (const auto& [variable, into] : {
             std::pair{"Id_of_first_segment_in_a_bin", &firstSegment_},
             std::pair{"N_segments_in_a_bin", &segmentCount_},
             std::pair{"Id_of_first_point_in_a_segment", &firstPoint_},
             std::pair{shore ? "Embedded_node_levels_in_a_bin" : "N_points_for_a_segment",
                       shore ? &nodeLevels_ : &pointCount_},
             std::pair{shore ? "Embedded_npts_levels_exit_entry_for_a_segment"
                             : "Hierarchial_level_of_a_segment",
                       shore ? &packed : &level_},
         }) {
        if (std::string problem = read(variable, *into); !problem.empty()) return problem;
    }
    if (shore) {
        for (const int32_t value : packed) {
            const PackedShoreSegment segment{value};
            pointCount_.push_back(segment.pointCount());
            level_.push_back(segment.level());
            // Entry 1 and exit 3 are kept as 11; shoreBin gets them back as 11 / 8 and 11 % 8.
            sides_.push_back(segment.entry() * 8 + segment.exit());
        }
    }

    const auto bins = static_cast<size_t>(binCount());
    const size_t segments = firstPoint_.size();
    // Later code indexes these vectors by bin or segment without looking at their sizes, so they
    // must agree here.
    if (firstSegment_.size() != bins || segmentCount_.size() != bins ||
        (shore && nodeLevels_.size() != bins) || pointCount_.size() != segments ||
        level_.size() != segments) {
        return path().string() + ": its indexes do not match its bins and segments";
    }
    for (size_t s = 0; s < segments; ++s) {
        // The signs are tested before the casts, as a negative number would turn into a huge
        // size_t. A segment may end exactly at points_: with 100 points, 10 from 90 on pass and 11
        // do not.
        if (firstPoint_[s] < 0 || pointCount_[s] < 0 ||
            static_cast<size_t>(firstPoint_[s]) + static_cast<size_t>(pointCount_[s]) > points_) {
            return path().string() + ": segment " + std::to_string(s) + " has points past the end";
        }
    }
    // Must come last: it compares its own index with level_ and reads the levels from it.
    return shore ? loadRiverLakes() : std::string{};
}

// Which segments belong to river-lakes: lakes whose polygon has a negative area.
std::string GshhgBinnedFile::loadRiverLakes() {
    auto ids = file_->values("Id_of_GSHHS_ID");
    if (auto* problem = std::get_if<std::string>(&ids)) return std::move(*problem);
    auto areas = file_->realValues("The_km_squared_area_of_polygons");
    if (auto* problem = std::get_if<std::string>(&areas)) return std::move(*problem);
    const auto& polygons = std::get<std::vector<int32_t>>(ids);
    const auto& area = std::get<std::vector<double>>(areas);
    if (polygons.size() != level_.size()) {
        return path().string() + ": its polygon index does not match its segments";
    }
    riverLake_.assign(polygons.size(), false);
    for (size_t s = 0; s < polygons.size(); ++s) {
        if (polygons[s] < 0 || static_cast<size_t>(polygons[s]) >= area.size()) {
            return path().string() + ": segment " + std::to_string(s) +
                   " belongs to a polygon the file does not have";
        }
        // A negative area counts only at level 2; at other levels the segment stays unmarked.
        riverLake_[s] = level_[s] == 2 && area[static_cast<size_t>(polygons[s])] < 0.0;
    }
    return {};
}

// Rows count southward, so a bin's southern edge is that of row + 1. With 20-degree bins in 18
// columns, bin 19 is column 1, row 1, and its corner is 50 N, 20 E. The bin number is not checked
// here.
Coordinate GshhgBinnedFile::southWestCorner(int bin) const {
    const int column = bin % columns_;
    const int row = bin / columns_;
    return {90.0 - (row + 1) * binDegrees_, column * binDegrees_};
}

GshhgBinnedFile::Result<std::pair<size_t, size_t>> GshhgBinnedFile::segmentsOf(int bin) const {
    if (bin < 0 || bin >= binCount()) {
        return path().string() + ": there is no bin " + std::to_string(bin);
    }
    const auto index = static_cast<size_t>(bin);
    const int32_t first = firstSegment_[index];
    const int32_t count = segmentCount_[index];
    // An empty bin is answered before its first segment is looked at, so that entry may hold
    // anything.
    if (count == 0) return std::pair<size_t, size_t>{0, 0};
    // The bin's range is checked on each request, which lets segmentPoints index the segment
    // vectors directly.
    if (first < 0 || count < 0 ||
        static_cast<size_t>(first) + static_cast<size_t>(count) > firstPoint_.size()) {
        return path().string() + ": bin " + std::to_string(bin) + " has segments past the end";
    }
    return std::pair{static_cast<size_t>(first), static_cast<size_t>(count)};
}

GshhgBinnedFile::Result<std::vector<std::vector<BinPoint>>> GshhgBinnedFile::segmentPoints(
    size_t first, size_t count) const {
    std::vector<std::vector<BinPoint>> pieces(count);
    if (count == 0) return pieces;
    // Starting from the opposite extremes lets the loop shrink to the span that covers all the
    // segments, in whatever order their points are stored. Segments with 5 points at 100 and 3 at
    // 105 give 100 to 108, so one read of 8 values per coordinate.
    size_t begin = points_;
    size_t end = 0;
    for (size_t s = first; s < first + count; ++s) {
        begin = std::min(begin, static_cast<size_t>(firstPoint_[s]));
        end = std::max(end, static_cast<size_t>(firstPoint_[s] + pointCount_[s]));
    }
    // None of the segments has points: the result still has `count` entries, all empty, so that it
    // stays in step with the segment numbers.
    if (end <= begin) return pieces;
    auto east = file_->values("Relative_longitude_from_SW_corner_of_bin", begin, end - begin);
    if (auto* problem = std::get_if<std::string>(&east)) return std::move(*problem);
    auto north = file_->values("Relative_latitude_from_SW_corner_of_bin", begin, end - begin);
    if (auto* problem = std::get_if<std::string>(&north)) return std::move(*problem);
    const auto& eastSteps = std::get<std::vector<int32_t>>(east);
    const auto& northSteps = std::get<std::vector<int32_t>>(north);
    for (size_t s = first; s < first + count; ++s) {
        auto& piece = pieces[s - first];
        // Positions in the values read count from `begin`, not from the start of the file.
        const auto from = static_cast<size_t>(firstPoint_[s]) - begin;
        const auto to = from + static_cast<size_t>(pointCount_[s]);
        piece.reserve(to - from);
        // A stored -1 masks to 65535 and gives 1.0; without the mask it would lie just outside the
        // bin's south-west corner.
        for (size_t p = from; p < to; ++p) {
            // Stored as signed shorts; the offsets are the unsigned values.
            piece.push_back({(eastSteps[p] & 0xffff) / kFractionSteps,
                             (northSteps[p] & 0xffff) / kFractionSteps});
        }
    }
    return pieces;
}

GshhgBinnedFile::Result<GshhgBinnedFile::BinPieces> GshhgBinnedFile::piecesOf(int bin,
                                                                              Kind kind) const {
    // The kind is checked first because sides_, nodeLevels_ and riverLake_ stay empty in a line
    // file.
    if (kind_ != kind) {
        return path().string() +
               (kind_ == Kind::shore ? ": not a border or river file" : ": not a shoreline file");
    }
    const auto range = segmentsOf(bin);
    if (const auto* problem = problemIn(range)) return *problem;
    const auto [first, count] = std::get<std::pair<size_t, size_t>>(range);
    auto points = segmentPoints(first, count);
    if (auto* problem = std::get_if<std::string>(&points)) return std::move(*problem);
    return BinPieces{first, std::move(std::get<std::vector<std::vector<BinPoint>>>(points))};
}

GshhgBinnedFile::Result<ShoreBinData> GshhgBinnedFile::shoreBin(int bin) const {
    auto read = piecesOf(bin, Kind::shore);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    // These names refer into `read`, so the points can be moved out of it below without copying.
    auto& [first, pieces] = std::get<BinPieces>(read);
    ShoreBinData data;
    // Indexing is in range because piecesOf has already refused a bad bin. The south-west corner
    // sits in the highest three bits: 641 is 1 * 512 + 2 * 64 + 0 * 8 + 1, giving levels 1, 2, 0,
    // 1.
    const int32_t corners = nodeLevels_[static_cast<size_t>(bin)];
    for (int corner = 0; corner < 4; ++corner)
        data.cornerLevels[static_cast<size_t>(corner)] = (corners >> (9 - 3 * corner)) & 7;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Piece i belongs to segment first + i, which ties the points to the per-segment vectors.
        const size_t s = first + i;
        data.segments.push_back({level_[s], sideFrom(sides_[s] / 8), sideFrom(sides_[s] % 8),
                                 std::move(pieces[i]), riverLake_[s]});
    }
    return data;
}

// Takes the same route as shoreBin but needs only the level beside the points, passed on as the
// file gives it.
GshhgBinnedFile::Result<std::vector<LineSegment>> GshhgBinnedFile::lineBin(int bin) const {
    auto read = piecesOf(bin, Kind::line);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    auto& [first, pieces] = std::get<BinPieces>(read);
    std::vector<LineSegment> segments;
    for (size_t i = 0; i < pieces.size(); ++i)
        segments.push_back({level_[first + i], std::move(pieces[i])});
    return segments;
}

}  // namespace platform

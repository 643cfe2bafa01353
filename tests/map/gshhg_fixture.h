#pragma once

#include <netcdf.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

// Small binned GSHHG files written to order, laid out as the real ones: the bins, their segments
// and the segments' points in the variables GMT names. Points are offsets in the bin, 0 to
// 65535 of its side east and north of its south-west corner.
struct FixtureSegment {
    FixtureSegment(int levelOf, int entrySide, int exitSide,
                   std::vector<std::pair<int, int>> offsets,
                   std::optional<int> pointedAt = std::nullopt)
        : level(levelOf),
          entry(entrySide),
          exit(exitSide),
          points(std::move(offsets)),
          firstPoint(pointedAt) {}

    int level;
    int entry;  // sides: 0 south, 1 east, 2 north, 3 west, 4 none
    int exit;
    std::vector<std::pair<int, int>> points;
    std::optional<int> firstPoint;  // to point the segment elsewhere than its own points
    bool riverLake = false;         // its polygon's area stored negative, as a river-lake's
    std::optional<int> polygon;     // to name a polygon other than its own
};

struct FixtureBin {
    int index = 0;
    int cornerLevels[4] = {0, 0, 0, 0};  // south-west, south-east, north-east, north-west
    std::vector<FixtureSegment> segments;
};

struct FixtureFile {
    int binMinutes = 1200;                 // 20-degree bins, as the crude files
    std::optional<int> columns;            // to give a file whose bins do not cover the world
    std::vector<FixtureBin> bins;          // the bins with something in them; the others are empty
    bool lines = false;                    // a border or river file rather than a shoreline one
    std::optional<int> segmentsOfLastBin;  // to claim more segments than the file has
};

inline void check(int status, const char* what) {
    if (status != NC_NOERR)
        throw std::runtime_error(std::string(what) + ": " + nc_strerror(status));
}

inline void writeBinnedFile(const std::filesystem::path& path, const FixtureFile& fixture) {
    const int columns = fixture.columns.value_or(21600 / fixture.binMinutes);
    const int rows = 10800 / fixture.binMinutes;
    const size_t binCount = static_cast<size_t>(columns * rows);
    std::vector<int32_t> firstSegment(binCount, 0);
    std::vector<int32_t> segmentCount(binCount, 0);
    std::vector<int32_t> nodeLevels(binCount, 0);
    std::vector<int32_t> packed, pointCounts, levels, firstPoint, polygonIds;
    std::vector<double> polygonAreas;  // a polygon of its own for each segment
    std::vector<int16_t> east, north;
    std::vector<FixtureBin> bins = fixture.bins;
    for (size_t b = 0; b < bins.size(); ++b) {
        const auto& bin = bins[b];
        const auto at = static_cast<size_t>(bin.index);
        firstSegment[at] = static_cast<int32_t>(firstPoint.size());
        segmentCount[at] = static_cast<int32_t>(bin.segments.size());
        if (b + 1 == bins.size() && fixture.segmentsOfLastBin)
            segmentCount[at] = *fixture.segmentsOfLastBin;
        nodeLevels[at] = (bin.cornerLevels[0] << 9) | (bin.cornerLevels[1] << 6) |
                         (bin.cornerLevels[2] << 3) | bin.cornerLevels[3];
        for (const auto& segment : bin.segments) {
            const auto count = static_cast<int32_t>(segment.points.size());
            firstPoint.push_back(segment.firstPoint.value_or(static_cast<int32_t>(east.size())));
            packed.push_back((count << 9) | (segment.level << 6) | (segment.entry << 3) |
                             segment.exit);
            pointCounts.push_back(count);
            levels.push_back(segment.level);
            polygonIds.push_back(
                segment.polygon.value_or(static_cast<int32_t>(polygonAreas.size())));
            polygonAreas.push_back(segment.riverLake ? -100.0 : 100.0);
            for (const auto& [x, y] : segment.points) {
                east.push_back(static_cast<int16_t>(static_cast<uint16_t>(x)));
                north.push_back(static_cast<int16_t>(static_cast<uint16_t>(y)));
            }
        }
    }
    // netCDF wants no empty dimension here; a file with no points gets one unused point.
    if (firstPoint.empty()) {
        firstPoint.push_back(0);
        packed.push_back(0);
        pointCounts.push_back(0);
        levels.push_back(0);
        polygonIds.push_back(0);
        polygonAreas.push_back(100.0);
    }
    if (east.empty()) {
        east.push_back(0);
        north.push_back(0);
    }

    int file = 0;
    check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &file), "create");
    int scalar = 0, binDim = 0, segmentDim = 0, pointDim = 0, polygonDim = 0;
    check(nc_def_dim(file, "Dimension_of_scalar", 1, &scalar), "dim");
    check(nc_def_dim(file, "Dimension_of_bin_arrays", binCount, &binDim), "dim");
    check(nc_def_dim(file, "Dimension_of_segment_arrays", firstPoint.size(), &segmentDim), "dim");
    check(nc_def_dim(file, "Dimension_of_point_arrays", east.size(), &pointDim), "dim");
    check(nc_def_dim(file, "Dimension_of_polygon_array", polygonAreas.size(), &polygonDim), "dim");
    const auto define = [&](const char* name, nc_type type, int dimension) {
        int variable = 0;
        check(nc_def_var(file, name, type, 1, &dimension, &variable), name);
        return variable;
    };
    const int minutesVar = define("Bin_size_in_minutes", NC_INT, scalar);
    const int columnsVar = define("N_bins_in_360_longitude_range", NC_INT, scalar);
    const int rowsVar = define("N_bins_in_180_degree_latitude_range", NC_INT, scalar);
    const int firstSegmentVar = define("Id_of_first_segment_in_a_bin", NC_INT, binDim);
    const int countVar = define("N_segments_in_a_bin", NC_SHORT, binDim);
    const int firstPointVar = define("Id_of_first_point_in_a_segment", NC_INT, segmentDim);
    int nodeVar = 0, packedVar = 0, pointCountVar = 0, levelVar = 0, idVar = 0, areaVar = 0;
    if (fixture.lines) {
        pointCountVar = define("N_points_for_a_segment", NC_SHORT, segmentDim);
        levelVar = define("Hierarchial_level_of_a_segment", NC_SHORT, segmentDim);
    } else {
        nodeVar = define("Embedded_node_levels_in_a_bin", NC_SHORT, binDim);
        packedVar = define("Embedded_npts_levels_exit_entry_for_a_segment", NC_INT, segmentDim);
        idVar = define("Id_of_GSHHS_ID", NC_INT, segmentDim);
        areaVar = define("The_km_squared_area_of_polygons", NC_DOUBLE, polygonDim);
    }
    const int eastVar = define("Relative_longitude_from_SW_corner_of_bin", NC_SHORT, pointDim);
    const int northVar = define("Relative_latitude_from_SW_corner_of_bin", NC_SHORT, pointDim);
    check(nc_enddef(file), "enddef");
    check(nc_put_var_int(file, minutesVar, &fixture.binMinutes), "put");
    check(nc_put_var_int(file, columnsVar, &columns), "put");
    check(nc_put_var_int(file, rowsVar, &rows), "put");
    check(nc_put_var_int(file, firstSegmentVar, firstSegment.data()), "put");
    check(nc_put_var_int(file, countVar, segmentCount.data()), "put");
    check(nc_put_var_int(file, firstPointVar, firstPoint.data()), "put");
    if (fixture.lines) {
        check(nc_put_var_int(file, pointCountVar, pointCounts.data()), "put");
        check(nc_put_var_int(file, levelVar, levels.data()), "put");
    } else {
        check(nc_put_var_int(file, nodeVar, nodeLevels.data()), "put");
        check(nc_put_var_int(file, packedVar, packed.data()), "put");
        check(nc_put_var_int(file, idVar, polygonIds.data()), "put");
        check(nc_put_var_double(file, areaVar, polygonAreas.data()), "put");
    }
    check(nc_put_var_short(file, eastVar, east.data()), "put");
    check(nc_put_var_short(file, northVar, north.data()), "put");
    check(nc_close(file), "close");
}

}  // namespace kxtest

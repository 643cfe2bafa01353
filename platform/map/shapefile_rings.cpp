/*
 * Reads the polygons of a shapefile into one flat list of rings, using Shapelib. The file is
 * opened with an error hook that keeps Shapelib's message for the failure text, its type is
 * checked, and then each part of each record becomes a ring. The result is all or nothing: the
 * first bad record, part or point returns a text and drops the rings read so far. Outer rings and
 * holes are not told apart, nor is the record a ring came from kept.
 */
#include "platform/map/shapefile_rings.h"

#include <shapefil.h>

#include <cmath>
#include <memory>

namespace platform {
namespace {

// Shapelib reports trouble through a hook that takes no context, so the last message is kept per
// thread, for the read running on it.
thread_local std::string lastShapelibMessage;

void keepShapelibMessage(const char* message) {
    lastShapelibMessage = message;
}

struct ShapefileCloser {
    void operator()(SHPInfo* file) const { SHPClose(file); }
};
// Frees a record at the end of its turn in the loop, early returns included; the file, declared
// before it, is closed after it.
struct ShapeDestroyer {
    void operator()(SHPObject* shape) const { SHPDestroyObject(shape); }
};

bool isPolygonType(int type) {
    return type == SHPT_POLYGON || type == SHPT_POLYGONZ || type == SHPT_POLYGONM;
}

std::string failure(const std::filesystem::path& path, const std::string& what) {
    std::string text = path.string() + ": " + what;
    if (!lastShapelibMessage.empty()) text += " (" + lastShapelibMessage + ")";
    return text;
}

}  // namespace

std::variant<std::vector<ShapefileRing>, std::string> readShapefileRings(
    const std::filesystem::path& path) {
    SAHooks hooks;
    // Fills in the file and memory functions that Shapelib calls through the hooks; only the error
    // hook is then replaced.
    SASetupDefaultHooks(&hooks);
    hooks.Error = keepShapelibMessage;
    // Clears what an earlier read on this thread left, which failure() would otherwise add to this
    // one's text.
    lastShapelibMessage.clear();

    const std::unique_ptr<SHPInfo, ShapefileCloser> file(SHPOpenLL(path.c_str(), "rb", &hooks));
    if (!file) return failure(path, "cannot open the shapefile");

    int shapeCount = 0;
    int shapeType = SHPT_NULL;
    SHPGetInfo(file.get(), &shapeCount, &shapeType, nullptr, nullptr);
    if (!isPolygonType(shapeType)) return failure(path, "holds no polygons");

    std::vector<ShapefileRing> rings;
    for (int index = 0; index < shapeCount; ++index) {
        const std::unique_ptr<SHPObject, ShapeDestroyer> shape(SHPReadObject(file.get(), index));
        if (!shape) return failure(path, "record " + std::to_string(index) + " cannot be read");
        for (int part = 0; part < shape->nParts; ++part) {
            // A part runs up to the next one's start, the last up to the vertex count: with starts
            // 0 and 6 and 10 vertices, the parts are 0 to 5 and 6 to 9.
            const int begin = shape->panPartStart[part];
            const int end =
                part + 1 < shape->nParts ? shape->panPartStart[part + 1] : shape->nVertices;
            // The offsets come from the file, so they are checked before they index the vertex
            // arrays. Equal ends pass, and that empty part is left out below.
            if (begin < 0 || begin > end || end > shape->nVertices) {
                return failure(path, "record " + std::to_string(index) + " has a bad part");
            }
            ShapefileRing ring;
            for (int vertex = begin; vertex < end; ++vertex) {
                // Shapefiles store x, the longitude, and y, the latitude; Coordinate takes
                // latitude first.
                const Coordinate point{shape->padfY[vertex], shape->padfX[vertex]};
                if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude)) {
                    return failure(path, "record " + std::to_string(index) +
                                             " has a point that is not a number");
                }
                ring.push_back(point);
            }
            if (!ring.empty()) rings.push_back(std::move(ring));
        }
    }
    return rings;
}

}  // namespace platform

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "map/marker_image_cache.h"
#include "platform/graphics/image.h"

// Makes the aircraft marker images: a stem's marker in one colour drawn over its shadow and
// turned to a heading in steps of 10 degrees, each combination drawn once and then served from
// the cache "ksMarkerCache". Holds the two tables that turn an aircraft type designator into an
// image stem. One instance, made on first use and never destroyed; main thread only.
class ksPlaneMarkerManager {
public:
    using TypeTable = std::map<std::string, std::string, std::less<>>;

    static ksPlaneMarkerManager& sharedInstance();
    ksPlaneMarkerManager(const ksPlaneMarkerManager&) = delete;
    ksPlaneMarkerManager& operator=(const ksPlaneMarkerManager&) = delete;

    // The first three characters of a type designator to an image stem.
    const TypeTable& partialDict() const { return partialDict_; }
    // A whole type designator to an image stem.
    const TypeTable& fullDict() const { return fullDict_; }
    MarkerImageCache& cache() { return cache_; }
    // The scale, in pixels per point, of every image made.
    float deviceScale() const { return deviceScale_; }

    // The marker "<stem>_<colour>.png" over its shadow "<stem>_S.png", turned clockwise by the
    // rotation brought to a step of 10 degrees; nothing, and nothing cached, when either image is
    // missing.
    std::optional<platform::Image> rotatedImageNamed(std::string_view stem, double rotation,
                                                     std::string_view colour);

    // The rotation in degrees rounded to a multiple of 10, halves away from zero, and held
    // within 0 to 360. A heading that is not a number gives 0: the marker points north.
    static int roundedRotation(double rotation);

private:
    ksPlaneMarkerManager();
    void setDeviceScale();
    void populateDictionaries();

    float deviceScale_ = 1.0f;
    MarkerImageCache cache_;
    TypeTable fullDict_;
    TypeTable partialDict_;
};

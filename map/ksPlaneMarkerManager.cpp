#include "map/ksPlaneMarkerManager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/screen.h"

namespace {

struct StemKeys {
    const char* stem;
    std::initializer_list<const char*> keys;
};

// By the first three characters of the designator.
constexpr std::pair<const char*, const char*> kPartialTable[] = {
    {"B73", "B737"},     {"B74", "B747"},       {"B75", "B757"},       {"B76", "B767"},
    {"B77", "B777"},     {"B78", "B787"},       {"A30", "A300"},       {"A31", "A320"},
    {"A32", "A320"},     {"A33", "A330"},       {"A34", "A340"},       {"A38", "A380"},
    {"DH8", "Saab_340"}, {"EC2", "Helicopter"}, {"EC5", "Helicopter"}, {"C56", "C_Citation"},
};

// By the whole designator, grouped by stem. "P28A" is listed twice; the later entry wins, so the
// Piper Cherokee shows as the single-engine aircraft it is.
const StemKeys kFullTable[] = {
    {"A380", {"C17"}},
    {"Saab_340",
     {"BE1", "BE2", "BE5", "BE6", "BE9", "SF34", "P28A", "B350", "P026T", "P68", "P27", "P30",
      "P31", "P34", "P44", "SW3", "C441"}},
    {"Helicopter", {"S76", "S92"}},
    {"BAE146", {"RJ85", "RJ1H"}},
    {"MD11", {"DC10", "MD11", "MD10", "MD88"}},
    {"F70", {"F70"}},
    {"F100", {"F100"}},
    {"Cessna_172", {"C172", "C152", "C195", "C206"}},
    {"GLFS", {"GLF5", "GLF4", "F900"}},
    {"Learjet_35", {"LJ35", "LJ31", "LJ40", "LJ45", "LJ55", "LJ60"}},
    {"Emb_190", {"E190"}},
    {"B_E3", {"E6", "E6B"}},
    {"C_Citation", {"C25A", "C650", "C525"}},
    {"GenericSquareWIng",
     {"TBM8", "SR22", "AA5", "PC12", "DG15", "M20P", "P210", "P28A", "P28R", "P46T", "PA24", "PA32",
      "PA36", "PA46", "SR20"}},
    {"Glider", {"GLID"}},
};

// The shadow is drawn this far toward the picture's own top edge, so it turns with the aircraft.
constexpr double kShadowOffset = -2.0;

std::string cacheKey(std::string_view stem, std::string_view colour, int rotation) {
    return std::string(stem) + "_" + std::string(colour) + ".png_" + std::to_string(rotation);
}

}  // namespace

ksPlaneMarkerManager& ksPlaneMarkerManager::sharedInstance() {
    // Never destroyed, as every shared instance: work still running while the process ends
    // finds it whole.
    static auto* const manager = new ksPlaneMarkerManager();
    return *manager;
}

ksPlaneMarkerManager::ksPlaneMarkerManager() : cache_("ksMarkerCache") {
    setDeviceScale();
    populateDictionaries();
}

void ksPlaneMarkerManager::setDeviceScale() {
    deviceScale_ = std::trunc(static_cast<float>(platform::Screen::scale()));
}

void ksPlaneMarkerManager::populateDictionaries() {
    for (const auto& [key, stem] : kPartialTable)
        partialDict_.insert_or_assign(key, stem);
    for (const auto& group : kFullTable) {
        for (const char* key : group.keys)
            fullDict_.insert_or_assign(key, group.stem);
    }
}

int ksPlaneMarkerManager::roundedRotation(double rotation) {
    if (std::isnan(rotation)) return 0;
    // Held near the range first so that lround cannot overflow on a huge value.
    const double held = std::clamp(rotation, -10.0, 370.0);
    const long steps = std::lround(held / 10.0);
    return std::clamp(static_cast<int>(steps * 10), 0, 360);
}

std::optional<platform::Image> ksPlaneMarkerManager::rotatedImageNamed(std::string_view stem,
                                                                       double rotation,
                                                                       std::string_view colour) {
    const int degrees = roundedRotation(rotation);
    const std::string key = cacheKey(stem, colour, degrees);
    if (auto cached = cache_.objectForKey(key)) return cached;

    auto& catalog = platform::ImageCatalog::shared();
    const auto marker = catalog.imageNamed(std::string(stem) + "_" + std::string(colour) + ".png");
    const auto shadow = catalog.imageNamed(std::string(stem) + "_S.png");
    if (!marker || !shadow) return std::nullopt;

    const platform::Size size = marker->size();
    platform::ImageCanvas canvas(size, deviceScale_);
    platform::DrawingContext& context = canvas.context();
    // Turned about the centre, the halves truncated to whole points.
    const float halfWidth = std::trunc(static_cast<float>(size.width) * 0.5f);
    const float halfHeight = std::trunc(static_cast<float>(size.height) * 0.5f);
    context.translate(halfWidth, halfHeight);
    context.rotate(static_cast<float>(degrees * std::numbers::pi / 180.0));
    context.translate(-halfWidth, -halfHeight);
    context.drawImage(*shadow, platform::Point{0.0, kShadowOffset});
    context.drawImage(*marker, platform::Point{0.0, 0.0});

    platform::Image image = canvas.image();
    cache_.setObject(image, key);
    return image;
}

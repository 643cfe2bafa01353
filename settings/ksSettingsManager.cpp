/*
 * Turns integers in the user defaults into setting values by way of one table that gives a
 * setting's name, key and reading rule. The constructor walks the table once; after that the
 * setting getters and setters touch only an array of atomics, so a later change in the defaults
 * does not reach the store by itself. The home location, by contrast, is read from the defaults on
 * each call. Lookups by setting index the table directly and lookups by name search it, so its
 * rows must stand in the enum's order.
 */
#include "settings/ksSettingsManager.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/device.h"

namespace {

using Setting = ksSettingsManager::Setting;

// How the integer k stored under a setting's key becomes the setting's value.
enum class Load {
    AsStored,   // k itself
    NonZero,    // 1 when k is not 0
    UnlessOne,  // 1 unless k is 1; kept inverted, stored 1 means off
    OnlyZero,   // 1 only when k is 0; kept inverted, stored 0 means on
    OnlyOne,    // 1 only when k is exactly 1
};

struct Definition {
    Setting setting;
    std::string_view name;
    std::string_view key;
    Load load;
};

// Keys cannot be derived from names: StoppedShips is stored under "kShowStoppedShips" and MERLTest
// under "kMERLBETA".
constexpr std::array<Definition, ksSettingsManager::kSettingCount> kDefinitions{{
    {Setting::ShowPlotLines, "ShowPlotLines", "kShowPlotLines", Load::UnlessOne},
    {Setting::MoveShips, "MoveShips", "kMoveShips", Load::NonZero},
    {Setting::AutoRefresh, "AutoRefresh", "kAutoRefresh", Load::OnlyZero},
    {Setting::StoppedShips, "StoppedShips", "kShowStoppedShips", Load::NonZero},
    {Setting::UserLocation, "UserLocation", "kUserLocation", Load::NonZero},
    {Setting::MeasureType, "MeasureType", "kMeasureType", Load::AsStored},
    {Setting::MapType, "MapType", "kMapType", Load::AsStored},
    {Setting::DisplayType, "DisplayType", "kDisplayType", Load::AsStored},
    {Setting::ICAOType, "ICAOType", "kICAOType", Load::NonZero},
    {Setting::ShowFlightNo, "ShowFlightNo", "kShowFlightNo", Load::AsStored},
    {Setting::FollowPlane, "FollowPlane", "kFollowPlane", Load::NonZero},
    {Setting::IdleTimer, "IdleTimer", "kIdleTimer", Load::NonZero},
    {Setting::ShowVolcanoOverlay, "ShowVolcanoOverlay", "kShowVolcanoOverlay", Load::AsStored},
    {Setting::HistLine, "HistLine", "kHistLine", Load::UnlessOne},
    {Setting::PlaneColour, "PlaneColour", "kPlaneColour", Load::AsStored},
    {Setting::LocalTime, "LocalTime", "kLocalTime", Load::OnlyZero},
    {Setting::MERLTest, "MERLTest", "kMERLBETA", Load::OnlyOne},
    {Setting::FAAData, "FAAData", "kFAAData", Load::OnlyOne},
}};

constexpr bool definitionsFollowDeclarationOrder() {
    for (size_t i = 0; i < kDefinitions.size(); ++i) {
        if (static_cast<size_t>(kDefinitions[i].setting) != i) return false;
    }
    return true;
}
// A row out of order stops the build, and so does a missing last one: its element is
// zero-initialised, and setting 0 is not index 17.
static_assert(definitionsFollowDeclarationOrder());

constexpr size_t indexOf(Setting setting) {
    return static_cast<size_t>(setting);
}
const Definition& definitionOf(Setting setting) {
    return kDefinitions[indexOf(setting)];
}

int loadedValue(Load load, std::int64_t k) {
    switch (load) {
        case Load::AsStored:
            // The stored integer has 64 bits; 3000000000 becomes 2147483647 here, where a bare
            // cast to a 32-bit int would give a negative number.
            return static_cast<int>(std::clamp<std::int64_t>(k, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
        case Load::NonZero:
            return k != 0 ? 1 : 0;
        // UnlessOne and OnlyZero part ways beyond 0 and 1: a stored 2 reads as 1 here but as 0
        // under OnlyZero.
        case Load::UnlessOne:
            return k != 1 ? 1 : 0;
        case Load::OnlyZero:
            return k == 0 ? 1 : 0;
        case Load::OnlyOne:
            return k == 1 ? 1 : 0;
    }
    return 0;
}

// Both rules read 0 as 1 and 1 as 0, so storedForm() can undo either with one swap.
bool isInverted(Load load) {
    return load == Load::UnlessOne || load == Load::OnlyZero;
}

constexpr std::string_view kPlaneDetailsKey = "ksPlaneDetailsScreen";

}  // namespace

ksSettingsManager& ksSettingsManager::sharedInstance() {
    // A local static is initialised once even if threads race to the first call.
    static ksSettingsManager* const instance =
        new ksSettingsManager(platform::UserDefaults::standard());
    return *instance;
}

ksSettingsManager::ksSettingsManager(platform::UserDefaults& defaults) : defaults_(defaults) {
    for (const Definition& definition : kDefinitions) {
        setValue(definition.setting,
                 loadedValue(definition.load, defaults_.integerForKey(definition.key)));
    }
}

std::string_view ksSettingsManager::name(Setting setting) {
    return definitionOf(setting).name;
}

std::string_view ksSettingsManager::defaultsKey(Setting setting) {
    return definitionOf(setting).key;
}

// Matches the name exactly, case included; a key such as "kMoveShips" is unknown here.
std::optional<Setting> ksSettingsManager::settingNamed(std::string_view name) {
    for (const Definition& definition : kDefinitions) {
        if (definition.name == name) return definition.setting;
    }
    return std::nullopt;
}

int ksSettingsManager::storedForm(Setting setting, int value) {
    if (!isInverted(definitionOf(setting).load)) return value;
    // HistLine switched off, 0, is stored as 1 and loads as 0 again; a value of 5 is stored as 0
    // and comes back as 1.
    return value == 0 ? 1 : 0;
}

int ksSettingsManager::value(Setting setting) const {
    return values_[indexOf(setting)].load(std::memory_order_relaxed);
}

void ksSettingsManager::setValue(Setting setting, int value) {
    values_[indexOf(setting)].store(value, std::memory_order_relaxed);
}

std::optional<int> ksSettingsManager::valueForName(std::string_view name) const {
    if (auto setting = settingNamed(name)) return value(*setting);
    return std::nullopt;
}

bool ksSettingsManager::setValueForName(std::string_view name, int value) {
    auto setting = settingNamed(name);
    if (!setting) return false;
    setValue(*setting, value);
    return true;
}

bool ksSettingsManager::isHomeLocationSet() const {
    return defaults_.boolForKey(kHomeLocationKey);
}

// A home stored as all zeros looks like an absent one here; isHomeLocationSet() tells them apart.
platform::CoordinateRegion ksSettingsManager::getRegionForHomeLocation() const {
    return platform::CoordinateRegion{
        {defaults_.floatForKey(kHomeLatKey), defaults_.floatForKey(kHomeLonKey)},
        {defaults_.floatForKey(kHomeLatSpanKey), defaults_.floatForKey(kHomeLonSpanKey)}};
}

bool ksSettingsManager::isMultitaskingCapable() const {
    return platform::currentDevice().multitaskingSupported;
}

// No table row has this key, so value() cannot return what is stored here.
void ksSettingsManager::setPlaneDetails(int value) {
    defaults_.setInteger(kPlaneDetailsKey, value);
    defaults_.synchronize();
}

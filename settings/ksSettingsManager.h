#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string_view>

#include "platform/foundation/user_defaults.h"
#include "platform/map/geometry.h"

// The settings store: the program's eighteen settings as integers, loaded once from the user
// defaults and served to every part of the program for the rest of the run.
//
// The store never writes a setting back. Whoever changes one calls its setter and, separately,
// writes storedForm() under defaultsKey() in the user defaults.
//
// Settings are written on the main thread and may be read on any thread; a read that races a
// write sees the old or the new value whole.
class ksSettingsManager {
public:
    // The settings in declaration order.
    enum class Setting {
        ShowPlotLines,
        MoveShips,
        AutoRefresh,
        StoppedShips,
        UserLocation,
        MeasureType,
        MapType,
        DisplayType,
        ICAOType,
        ShowFlightNo,
        FollowPlane,
        IdleTimer,
        ShowVolcanoOverlay,
        HistLine,
        PlaneColour,
        LocalTime,
        MERLTest,
        FAAData,
    };
    static constexpr size_t kSettingCount = 18;

    // The process's store, loaded from UserDefaults::standard() on the first call; never destroyed.
    static ksSettingsManager& sharedInstance();

    // A store loaded from the given defaults now, which must outlive it.
    explicit ksSettingsManager(platform::UserDefaults& defaults);
    ksSettingsManager(const ksSettingsManager&) = delete;
    ksSettingsManager& operator=(const ksSettingsManager&) = delete;

    // The setting's name as the program's code spells it ("MoveShips"), its user-defaults key
    // ("kMoveShips"), and the setting of a name (nullopt for an unknown one).
    static std::string_view name(Setting setting);
    static std::string_view defaultsKey(Setting setting);
    static std::optional<Setting> settingNamed(std::string_view name);

    // The integer a writer stores under the setting's key for the given value: the value itself,
    // or for the four settings kept inverted (ShowPlotLines, AutoRefresh, HistLine, LocalTime) 1
    // for 0 and 0 otherwise.
    static int storedForm(Setting setting, int value);

    int value(Setting setting) const;
    void setValue(Setting setting, int value);

    // Access by name, as the settings form binds its controls. An unknown name reads as nullopt
    // and is not written (false).
    std::optional<int> valueForName(std::string_view name) const;
    bool setValueForName(std::string_view name, int value);

    int ShowPlotLines() const { return value(Setting::ShowPlotLines); }
    int MoveShips() const { return value(Setting::MoveShips); }
    int AutoRefresh() const { return value(Setting::AutoRefresh); }
    int StoppedShips() const { return value(Setting::StoppedShips); }
    int UserLocation() const { return value(Setting::UserLocation); }
    int MeasureType() const { return value(Setting::MeasureType); }
    int MapType() const { return value(Setting::MapType); }
    int DisplayType() const { return value(Setting::DisplayType); }
    int ICAOType() const { return value(Setting::ICAOType); }
    int ShowFlightNo() const { return value(Setting::ShowFlightNo); }
    int FollowPlane() const { return value(Setting::FollowPlane); }
    int IdleTimer() const { return value(Setting::IdleTimer); }
    int ShowVolcanoOverlay() const { return value(Setting::ShowVolcanoOverlay); }
    int HistLine() const { return value(Setting::HistLine); }
    int PlaneColour() const { return value(Setting::PlaneColour); }
    int LocalTime() const { return value(Setting::LocalTime); }
    int MERLTest() const { return value(Setting::MERLTest); }
    int FAAData() const { return value(Setting::FAAData); }

    void setShowPlotLines(int v) { setValue(Setting::ShowPlotLines, v); }
    void setMoveShips(int v) { setValue(Setting::MoveShips, v); }
    void setAutoRefresh(int v) { setValue(Setting::AutoRefresh, v); }
    void setStoppedShips(int v) { setValue(Setting::StoppedShips, v); }
    void setUserLocation(int v) { setValue(Setting::UserLocation, v); }
    void setMeasureType(int v) { setValue(Setting::MeasureType, v); }
    void setMapType(int v) { setValue(Setting::MapType, v); }
    void setDisplayType(int v) { setValue(Setting::DisplayType, v); }
    void setICAOType(int v) { setValue(Setting::ICAOType, v); }
    void setShowFlightNo(int v) { setValue(Setting::ShowFlightNo, v); }
    void setFollowPlane(int v) { setValue(Setting::FollowPlane, v); }
    void setIdleTimer(int v) { setValue(Setting::IdleTimer, v); }
    void setShowVolcanoOverlay(int v) { setValue(Setting::ShowVolcanoOverlay, v); }
    void setHistLine(int v) { setValue(Setting::HistLine, v); }
    void setPlaneColour(int v) { setValue(Setting::PlaneColour, v); }
    void setLocalTime(int v) { setValue(Setting::LocalTime, v); }
    void setMERLTest(int v) { setValue(Setting::MERLTest, v); }
    void setFAAData(int v) { setValue(Setting::FAAData, v); }

    // The home location's user-defaults keys, written by the bookmarks screen: whether one is
    // set (a boolean), and its region as four single-precision floats in degrees.
    static constexpr std::string_view kHomeLocationKey = "ksHomeLocation";
    static constexpr std::string_view kHomeLatKey = "ksHomeLat";
    static constexpr std::string_view kHomeLonKey = "ksHomeLon";
    static constexpr std::string_view kHomeLatSpanKey = "ksHomeLatSpan";
    static constexpr std::string_view kHomeLonSpanKey = "ksHomeLonSpan";

    // True when "ksHomeLocation" exists and reads as true.
    bool isHomeLocationSet() const;
    // The home region from "ksHomeLat", "ksHomeLon", "ksHomeLatSpan" and "ksHomeLonSpan", each
    // the stored float widened (0 when absent). It does not look at "ksHomeLocation".
    platform::CoordinateRegion getRegionForHomeLocation() const;
    bool isMultitaskingCapable() const;
    // Stores the value under "ksPlaneDetailsScreen" and writes the user defaults out at once.
    void setPlaneDetails(int value);

private:
    platform::UserDefaults& defaults_;
    // Relaxed atomics: each setting is a value of its own, read whole, ordered with nothing else.
    std::array<std::atomic<int>, kSettingCount> values_;
};

/*
 * Checks how integers kept in UserDefaults become the manager's settings and how they are turned
 * back. The manager loads its settings once, when it is built; setters then change only its own
 * copy, and storedForm gives the integer to store for a value. The home location and the plane
 * details work differently and go to the defaults at the time of the call. The tests use fresh
 * defaults in a temporary folder, except the one for the shared instance, which reads
 * UserDefaults::standard().
 */
#include "settings/ksSettingsManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <thread>

#include "platform/foundation/device.h"
#include "tests/support/temp_folder.h"

namespace {

using Setting = ksSettingsManager::Setting;
using platform::UserDefaults;

// Made by casting each index, so it covers the settings only while their enum values run from 0 to
// kSettingCount - 1 without a gap.
constexpr auto kAllSettings = [] {
    std::array<Setting, ksSettingsManager::kSettingCount> all{};
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<Setting>(i);
    return all;
}();

class SettingsTest : public ::testing::Test {
protected:
    // Has to stay above defaults, which is built from its path; members are initialised in the
    // order they are declared.
    kxtest::TempFolder folder;
    UserDefaults defaults{folder / "defaults.json"};
};

TEST_F(SettingsTest, LoadsEachSettingFromItsStoredInteger) {
    // Values with no key stored: the four inverted settings are on, the others off.
    const std::map<Setting, int> withNoKeys{{Setting::ShowPlotLines, 1},
                                            {Setting::AutoRefresh, 1},
                                            {Setting::HistLine, 1},
                                            {Setting::LocalTime, 1}};
    struct Case {
        // A key need not match its setting's name: MERLTest is read from kMERLBETA and
        // StoppedShips from kShowStoppedShips, and the cases with kMERLTest and kStoppedShips show
        // that those keys change nothing.
        std::map<std::string, std::int64_t> stored;
        std::map<Setting, int> changed;  // loaded values that differ from withNoKeys
    };
    // The cases tell several rules apart. HistLine and ShowPlotLines go off for a stored 1 but
    // stay on for 2 or -1, while AutoRefresh and LocalTime go off for other nonzero numbers too.
    // FAAData and MERLTest come on for 1 but not for 2 or 5; MoveShips and its like come on for 2
    // or -1 as well. MapType and the other number settings keep what is stored, held to the range
    // of int, so 1 shifted left by 40 loads as INT_MAX.
    const Case cases[] = {
        {{}, {}},
        {{{"kHistLine", 2}}, {}},
        {{{"kHistLine", 1}}, {{Setting::HistLine, 0}}},
        {{{"kShowPlotLines", -1}}, {}},
        {{{"kShowPlotLines", 1}}, {{Setting::ShowPlotLines, 0}}},
        {{{"kAutoRefresh", 2}}, {{Setting::AutoRefresh, 0}}},
        {{{"kAutoRefresh", 1}}, {{Setting::AutoRefresh, 0}}},
        {{{"kLocalTime", -3}}, {{Setting::LocalTime, 0}}},
        {{{"kFAAData", 2}}, {}},
        {{{"kFAAData", 1}}, {{Setting::FAAData, 1}}},
        {{{"kMERLBETA", 5}}, {}},
        {{{"kMERLBETA", 1}}, {{Setting::MERLTest, 1}}},
        {{{"kMERLTest", 1}}, {}},
        {{{"kMoveShips", 2}}, {{Setting::MoveShips, 1}}},
        {{{"kMoveShips", -1}}, {{Setting::MoveShips, 1}}},
        {{{"kShowStoppedShips", 3}}, {{Setting::StoppedShips, 1}}},
        {{{"kStoppedShips", 1}}, {}},
        {{{"kUserLocation", 9}, {"kICAOType", 2}, {"kFollowPlane", 4}, {"kIdleTimer", -7}},
         {{Setting::UserLocation, 1},
          {Setting::ICAOType, 1},
          {Setting::FollowPlane, 1},
          {Setting::IdleTimer, 1}}},
        {{{"kMapType", 7}}, {{Setting::MapType, 7}}},
        {{{"kMeasureType", -1},
          {"kDisplayType", 2},
          {"kShowFlightNo", 2},
          {"kShowVolcanoOverlay", 3},
          {"kPlaneColour", 3}},
         {{Setting::MeasureType, -1},
          {Setting::DisplayType, 2},
          {Setting::ShowFlightNo, 2},
          {Setting::ShowVolcanoOverlay, 3},
          {Setting::PlaneColour, 3}}},
        {{{"kMapType", std::int64_t{1} << 40}, {"kPlaneColour", -(std::int64_t{1} << 40)}},
         {{Setting::MapType, INT_MAX}, {Setting::PlaneColour, INT_MIN}}},
    };
    for (const Case& c : cases) {
        kxtest::TempFolder scratch;
        UserDefaults stored(scratch / "defaults.json");
        std::string trace = "stored:";
        for (const auto& [key, k] : c.stored) {
            stored.setInteger(key, k);
            trace += " " + key + "=" + std::to_string(k);
        }
        SCOPED_TRACE(trace);
        std::map<Setting, int> expected = withNoKeys;
        for (const auto& [setting, value] : c.changed)
            expected[setting] = value;

        const ksSettingsManager settings(stored);
        for (Setting setting : kAllSettings) {
            // For a setting in neither map, expected[setting] adds a 0, which is how the settings
            // that start off are checked.
            EXPECT_EQ(settings.value(setting), expected[setting])
                << ksSettingsManager::name(setting);
        }
    }
}

TEST_F(SettingsTest, StoredFormLoadsBackAsTheSameSetting) {
    // These load as the stored number itself, so their stored form must give back exactly k. The
    // other settings reduce k to 0 or 1 and cannot recover it.
    const std::set<Setting> keptAsStored{Setting::MeasureType,        Setting::MapType,
                                         Setting::DisplayType,        Setting::ShowFlightNo,
                                         Setting::ShowVolcanoOverlay, Setting::PlaneColour};
    for (Setting setting : kAllSettings) {
        for (int k : {-1, 0, 1, 2, 7}) {
            SCOPED_TRACE(std::string(ksSettingsManager::name(setting)) + " stored as " +
                         std::to_string(k));
            kxtest::TempFolder scratch;
            UserDefaults stored(scratch / "defaults.json");
            const auto key = ksSettingsManager::defaultsKey(setting);
            stored.setInteger(key, k);
            const int loaded = ksSettingsManager(stored).value(setting);

            const int writtenBack = ksSettingsManager::storedForm(setting, loaded);
            if (keptAsStored.count(setting)) {
                EXPECT_EQ(writtenBack, k);
            } else if (setting != Setting::MERLTest) {
                // AutoRefresh stored as 2 loads as 0; of the two forms allowed here only 1 loads
                // as 0 again. MERLTest is exempt from this range but not from the reload below.
                EXPECT_TRUE(writtenBack == 0 || writtenBack == 1) << writtenBack;
            }
            stored.setInteger(key, writtenBack);
            // A new manager is needed here, because an existing one would not see the number just
            // written.
            EXPECT_EQ(ksSettingsManager(stored).value(setting), loaded);
        }
    }
}

TEST_F(SettingsTest, StoredFormOfTheStartUpOverrides) {
    EXPECT_EQ(ksSettingsManager::storedForm(Setting::FAAData, 1), 1);
    // An inverted setting is stored the other way round: HistLine off is kept as 1, and
    // AutoRefresh at 2 counts as on and is kept as 0.
    EXPECT_EQ(ksSettingsManager::storedForm(Setting::HistLine, 0), 1);
    EXPECT_EQ(ksSettingsManager::storedForm(Setting::AutoRefresh, 2), 0);
    // The number passes through unchanged, although a 5 under this setting's key would load as 0.
    EXPECT_EQ(ksSettingsManager::storedForm(Setting::MERLTest, 5), 5);
}

TEST_F(SettingsTest, HomeLocationIsSetOnlyWhenItsFlagReadsTrue) {
    defaults.setFloat("ksHomeLat", 51.47f);
    defaults.setFloat("ksHomeLon", -0.43f);
    defaults.setFloat("ksHomeLatSpan", 0.71f);
    defaults.setFloat("ksHomeLonSpan", 0.88f);
    const ksSettingsManager settings(defaults);

    // Stored coordinates alone do not count as a home location. The flag below changes after the
    // manager was built, so it has to be read afresh on each call.
    EXPECT_FALSE(settings.isHomeLocationSet());
    defaults.setBool("ksHomeLocation", false);
    EXPECT_FALSE(settings.isHomeLocationSet());
    defaults.setBool("ksHomeLocation", true);
    EXPECT_TRUE(settings.isHomeLocationSet());

    const platform::CoordinateRegion region = settings.getRegionForHomeLocation();
    // The defaults hold floats, so the latitude comes back as the float nearest to 51.47, widened
    // to double. That differs from the double 51.47, as the next check confirms.
    EXPECT_EQ(region.center.latitude, double(51.47f));
    EXPECT_NE(region.center.latitude, 51.47);
    EXPECT_EQ(region.center.longitude, double(-0.43f));
    EXPECT_EQ(region.span.latitudeDelta, double(0.71f));
    EXPECT_EQ(region.span.longitudeDelta, double(0.88f));
}

TEST_F(SettingsTest, HomeRegionWithoutItsKeysIsZero) {
    defaults.setBool("ksHomeLocation", true);
    // The flag does not guard the region: missing coordinate keys read as 0 and no error is
    // raised.
    EXPECT_EQ(ksSettingsManager(defaults).getRegionForHomeLocation(), platform::CoordinateRegion{});
}

TEST_F(SettingsTest, LoadsOnceAndNeverWritesASetting) {
    // Built while the defaults are still empty, so the two keys written next must not show in its
    // values.
    ksSettingsManager settings(defaults);
    defaults.setInteger("kMoveShips", 1);
    defaults.setInteger("kAutoRefresh", 1);
    EXPECT_EQ(settings.MoveShips(), 0);
    EXPECT_EQ(settings.AutoRefresh(), 1);

    settings.setMapType(2);
    settings.setHistLine(0);
    EXPECT_EQ(settings.MapType(), 2);
    EXPECT_FALSE(defaults.hasKey("kMapType"));
    // An absent key reads as 0. Had the setter written the stored form of HistLine off, this would
    // be 1.
    EXPECT_EQ(defaults.integerForKey("kHistLine"), 0);
}

TEST_F(SettingsTest, SharedInstanceIsMadeOnceAndKeepsItsNumbers) {
    // Has to come before the first sharedInstance() call in the process, because that call loads
    // the numbers for good.
    UserDefaults::standard().setInteger("kMapType", 1);
    ksSettingsManager& first = ksSettingsManager::sharedInstance();
    EXPECT_EQ(first.MapType(), 1);

    UserDefaults::standard().setInteger("kMapType", 2);
    ksSettingsManager& second = ksSettingsManager::sharedInstance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.MapType(), 1);
}

TEST_F(SettingsTest, NamedAccessKnowsTheSettingsAndRefusesOtherNames) {
    ksSettingsManager settings(defaults);
    for (const char* name :
         {"MoveShips", "AutoRefresh", "UserLocation", "ShowFlightNo", "MapType"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(settings.setValueForName(name, 2));
        EXPECT_EQ(settings.valueForName(name), 2);
    }
    EXPECT_EQ(settings.MoveShips(), 2);
    EXPECT_EQ(settings.MapType(), 2);

    // Names must match to the letter: another case, the k of the defaults key or a trailing space
    // is enough to be refused.
    for (const char* name : {"", "moveShips", "kMoveShips", "MoveShips ", "ShowShips"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(settings.valueForName(name), std::nullopt);
        EXPECT_FALSE(settings.setValueForName(name, 5));
    }
    // The number 5 was offered only under refused names, so finding it would mean that a refused
    // call had still changed a setting.
    for (Setting setting : kAllSettings) {
        EXPECT_NE(settings.value(setting), 5) << ksSettingsManager::name(setting);
    }
}

TEST_F(SettingsTest, PlaneDetailsAreWrittenOutAtOnce) {
    ksSettingsManager(defaults).setPlaneDetails(3);
    // A second UserDefaults on the same file sees the 3, so the setter must have written the file
    // and not just the copy in memory.
    EXPECT_EQ(UserDefaults(defaults.file()).integerForKey("ksPlaneDetailsScreen"), 3);
}

TEST_F(SettingsTest, MultitaskingFollowsTheDevice) {
    const ksSettingsManager settings(defaults);
    platform::DeviceFacts oldPhone = platform::DeviceFacts::ofThisMachine();
    oldPhone.multitaskingSupported = false;
    // The override lies outside the manager and would carry on into later tests, so it is taken
    // away again with nullopt. The manager was built before it, which shows that the device is
    // asked at each call.
    platform::overrideDevice(oldPhone);
    EXPECT_FALSE(settings.isMultitaskingCapable());
    platform::overrideDevice(std::nullopt);
    EXPECT_TRUE(settings.isMultitaskingCapable());
}

TEST_F(SettingsTest, AReaderOnAnotherThreadSeesWholeValues) {
    ksSettingsManager settings(defaults);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const int displayType = settings.DisplayType();
            // With no key stored the display type starts at 0, and the writer sets only i % 3, so
            // 0 to 2 are the only values that may be seen. A failing ASSERT leaves just this
            // lambda, and the join below still works.
            ASSERT_TRUE(displayType >= 0 && displayType <= 2) << displayType;
        }
    });
    for (int i = 0; i < 10000; ++i)
        settings.setDisplayType(i % 3);
    // Must be set before the join, since the reader loops until it sees it.
    done = true;
    reader.join();
}

}  // namespace

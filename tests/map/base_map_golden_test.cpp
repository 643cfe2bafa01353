// Golden pictures of the installed base map as a screen-sized map view shows it, drawn in its
// tiles on the tile threads: London, the Channel and the world, on the standard and hybrid maps,
// at scale 1 and 2.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "platform/map/map_view.h"
#include "platform/ui/screen.h"
#include "tests/support/golden_image.h"
#include "tests/ui/ui_fixture.h"

namespace {

using platform::CoordinateRegion;
using platform::MapType;

struct Place {
    const char* name;
    CoordinateRegion region;
};

// A city's span as the map opens on a position, the Channel from Cornwall to the Low
// Countries, and the whole world.
const Place kPlaces[] = {
    {"london", {{51.5, -0.1}, {1.5, 1.5}}},
    {"channel", {{50.5, -1.0}, {7.0, 7.0}}},
    {"world", {{20.0, 0.0}, {150.0, 360.0}}},
};

using Shot = std::tuple<Place, MapType, double>;

std::string nameOf(const Shot& shot) {
    const auto& [place, type, scale] = shot;
    return std::string(place.name) + (type == MapType::standard ? "_standard" : "_hybrid") + "_" +
           std::to_string(static_cast<int>(scale)) + "x";
}

class BaseMapGoldenTest : public kxtest::UiTest, public testing::WithParamInterface<Shot> {
protected:
    BaseMapGoldenTest() : UiTest(std::get<2>(GetParam())) {}
};

TEST_P(BaseMapGoldenTest, MatchesItsGoldenPicture) {
    const auto& [place, type, scale] = GetParam();
    showWindow();
    auto map = std::make_shared<platform::MapView>(platform::Screen::bounds());
    window->addSubview(map);
    map->setMapType(type);
    map->setRegion(place.region, false);
    driver.runUntilIdle();
    const platform::Image drawn = screen.renderToImage();
    EXPECT_TRUE(kxtest::matchesGolden(drawn, KX_GOLDEN_DIR, "base_map_" + nameOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(PlacesTypesAndScales, BaseMapGoldenTest,
                         testing::Combine(testing::ValuesIn(kPlaces),
                                          testing::Values(MapType::standard, MapType::hybrid),
                                          testing::Values(1.0, 2.0)),
                         [](const testing::TestParamInfo<Shot>& shot) {
                             return nameOf(shot.param);
                         });

}  // namespace

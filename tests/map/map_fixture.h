#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/drawing_context.h"
#include "platform/map/base_map_renderer.h"
#include "platform/map/map_view.h"
#include "platform/map/tile_grid.h"
#include "platform/ui/screen.h"
#include "tests/ui/ui_fixture.h"

namespace kxtest {

// A base map of one flat colour that notes every tile it is asked for, from whichever thread.
class FlatBaseMap final : public platform::BaseMapRenderer {
public:
    static constexpr platform::Color kColor = platform::Color::rgba(0.2, 0.6, 0.3);

    struct Drawn {
        platform::MapRect rect;
        platform::MapType type;
    };

    void draw(platform::DrawingContext& context, const platform::BaseMapViewport& viewport,
              platform::MapType type) const override {
        {
            std::lock_guard lock(mutex_);
            drawn_.push_back({viewport.visibleRect, type});
        }
        context.setFillColor(kColor);
        context.fillRect({{0, 0}, viewport.size});
    }

    std::vector<Drawn> drawn() const {
        std::lock_guard lock(mutex_);
        return drawn_;
    }
    std::vector<platform::MapRect> rects() const {
        std::vector<platform::MapRect> rects;
        for (const auto& tile : drawn())
            rects.push_back(tile.rect);
        return rects;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Drawn> drawn_;
};

// A screen-sized map view alone in a visible window, on the flat base map, over the South
// Atlantic, with its tiles rendered.
class MapInWindowTest : public UiTest {
protected:
    static constexpr platform::CoordinateRegion kAtlantic{{-30.0, -20.0}, {20.0, 20.0}};

    explicit MapInWindowTest(double scale = 1.0) : UiTest(scale) {}

    void SetUp() override {
        showWindow();
        map->setBaseMapRenderer(baseMap);
        window->addSubview(map);
        map->setRegion(kAtlantic, false);
        settle();
    }

    // Runs the loop until every tile asked for has been rendered and taken in.
    void settle() { driver.runUntilIdle(); }

    // The tiles the view shows now.
    std::vector<platform::TileGrid::Index> tilesInView() const {
        const platform::MapRect visible = map->baseVisibleMapRect();
        return platform::TileGrid{visible.size.width / map->bounds().width()}.tilesMeeting(visible);
    }
    // Where a tile's map rect lies in its zoom's grid.
    static platform::TileGrid::Index indexOf(const platform::MapRect& tile) {
        return {std::llround(tile.minX() / tile.size.width),
                std::llround(tile.minY() / tile.size.height)};
    }
    // The tiles the base map has drawn, in the order drawn.
    std::vector<platform::TileGrid::Index> tilesDrawn() const {
        std::vector<platform::TileGrid::Index> tiles;
        for (const auto& rect : baseMap->rects())
            tiles.push_back(indexOf(rect));
        return tiles;
    }

    std::shared_ptr<FlatBaseMap> baseMap = std::make_shared<FlatBaseMap>();
    std::shared_ptr<platform::MapView> map =
        std::make_shared<platform::MapView>(platform::Screen::bounds());
};

}  // namespace kxtest

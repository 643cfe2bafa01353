/*
 * Checks the way map tiles go from a request to the screen, first part by part and then in a real
 * map view. The grid says which tiles meet a rect, sources draw them, the render queue runs that
 * work on other threads and announces it on the main one, and the cache keeps a bounded number of
 * results. The map view tests then compare the list of tiles drawn with those in view, to show
 * that each is drawn once, reused while held and let go with its zoom or map type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/map/map_tile_layer.h"
#include "platform/map/map_tile_sources.h"
#include "platform/map/tile_cache.h"
#include "platform/map/tile_grid.h"
#include "platform/map/tile_render_queue.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"

namespace platform {
namespace {

using kxtest::colorAt;
using Index = TileGrid::Index;

// Makes lists of tiles comparable whatever their order. Repeats vanish in a set, so tests that
// care about them compare the list sizes too.
std::set<std::pair<int64_t, int64_t>> asSet(const std::vector<Index>& tiles) {
    std::set<std::pair<int64_t, int64_t>> set;
    for (const auto& tile : tiles)
        set.emplace(tile.column, tile.row);
    return set;
}

// Tests vary the column and mostly leave the rest alone. The layer and level are part of the key,
// so the same column and row in another layer or zoom is another tile.
TileKey key(int64_t column, int64_t row = 0, double level = 1.0, uint64_t layer = 1) {
    return {layer, level, column, row};
}

// Only the size matters: at four bytes a pixel, a side of 2 makes 16 bytes for the cache to count.
Image pixelsOfSide(int side) {
    return Image(side, side, 1.0, std::vector<uint32_t>(static_cast<size_t>(side * side)));
}

// --- The grid ---

TEST(TileGridTest, TilesMeetingARect) {
    const TileGrid grid{2.0};  // tiles 512 map points a side
    struct Case {
        const char* what;
        MapRect rect;
        std::vector<Index> expected;
    };
    // The expected order counts, as the lists are compared as they stand: along a row from west to
    // east, then the next row. From 1000 to 1100 crosses the edge at 1024, giving columns 1 and 2.
    // A rect that ends exactly on an edge does not take in the next tile, and columns west of the
    // world are negative.
    const Case cases[] = {
        {"one tile exactly", {{512, 1024}, {512, 512}}, {{1, 2}}},
        {"inside one tile", {{600, 1100}, {10, 10}}, {{1, 2}}},
        {"across a corner", {{1000, 1000}, {100, 100}}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"west of the world's edge", {{-10, 0}, {20, 20}}, {{-1, 0}, {0, 0}}},
        {"no width", {{0, 0}, {0, 100}}, {}},
        {"far off the world", {{1e12, 0}, {100, 100}}, {}},
    };
    for (const auto& c : cases) {
        std::vector<Index> expected = c.expected;
        EXPECT_EQ(grid.tilesMeeting(c.rect), expected) << c.what;
    }
    EXPECT_EQ(grid.rectOf(-1, 3), (MapRect{{-512, 1536}, {512, 512}}));
}

// --- The cache ---

TEST(TileCacheTest, PutsOutTheTileUsedLeastRecently) {
    // A lookup answers two questions: the outer result says whether the tile is held, the inner
    // one whether it has a picture.
    TileCache cache(3);
    cache.insert(key(1), pixelsOfSide(2));
    cache.insert(key(2), std::nullopt);  // a tile that shows nothing is held too
    cache.insert(key(3), pixelsOfSide(2));
    // Looking a tile up renews it. The order is now 2, 3, 1 from the oldest, so adding tile 4 puts
    // out tile 2.
    ASSERT_TRUE(cache.find(key(1)));  // now the most recently used
    cache.insert(key(4), pixelsOfSide(2));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.find(key(2))) << "the least recently used went";
    EXPECT_TRUE(cache.find(key(1)));
    EXPECT_TRUE(cache.find(key(3)));
    ASSERT_TRUE(cache.find(key(4)));
    EXPECT_TRUE(*cache.find(key(4)));
    // The empty tile took a place but no bytes. Its successor has a picture, so now three tiles of
    // 16 bytes are counted.
    EXPECT_EQ(cache.bytes(), 3u * 4 * sizeof(uint32_t));

    cache.insert(key(4), std::nullopt);  // replaced, not added
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(*cache.find(key(4)));
    // Replacing a picture with none gives its 16 bytes back while the number of tiles stays at
    // three.
    EXPECT_EQ(cache.bytes(), 2u * 4 * sizeof(uint32_t));

    cache.removeIf([](const TileKey& k) { return k.column != 3; });
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.find(key(3)));
    EXPECT_EQ(cache.bytes(), 4 * sizeof(uint32_t));
}

// --- The tile sources ---

// A tile is drawn on the buffer of a tile that is gone, cleared, never on one a tile still holds.
TEST(TileSourceTest, ATileIsDrawnOnTheBufferOfATileThatIsGone) {
    const BaseMapTileSource source(1, std::make_shared<kxtest::FlatBaseMap>(), MapType::standard);
    const TileGrid grid(1.0);
    // Held in an optional so that the test can let go of it while the others live on.
    std::optional<Image> first = *source.render(grid.rectOf(0, 0), 2.0);
    // Kept for comparison only; it is not read through once the tile is gone.
    const uint32_t* const firstBuffer = first->pixels().data();
    const Image held = *source.render(grid.rectOf(1, 0), 2.0);
    EXPECT_NE(held.pixels().data(), firstBuffer);

    // Releases the buffer. The tile in "held" still has its own, which must not be handed out.
    first.reset();
    const Image next = *source.render(grid.rectOf(2, 0), 2.0);
    EXPECT_EQ(next.pixels().data(), firstBuffer);
    EXPECT_TRUE(colorAt(next, {128, 128}, kxtest::FlatBaseMap::kColor));
}

// --- The render queue ---

class TileRenderQueueTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the queue goes first, while the loop and the
    // counter that its callback uses are still there.
    kxtest::LoopDriver driver;
    int deliveries = 0;
    TileRenderQueue queue{[this] { ++deliveries; }};
};

TEST_F(TileRenderQueueTest, RendersOffTheMainThreadAndDeliversOnIt) {
    std::atomic<bool> offMain = false;
    queue.request(key(1), [&] {
        offMain = !DispatchQueue::main()->isCurrent();
        return TileCache::Picture(pixelsOfSide(1));
    });
    // A tile stays pending from the request until its result is taken, not merely until it is
    // rendered. That is what stops a second request in between from rendering it again.
    EXPECT_TRUE(queue.isPending(key(1)));
    driver.runUntilIdle();
    EXPECT_TRUE(offMain);
    EXPECT_EQ(deliveries, 1);
    // Finished, not yet taken: asking again renders nothing more.
    EXPECT_TRUE(queue.isPending(key(1)));
    queue.request(key(1), [] { return TileCache::Picture{}; });
    driver.runUntilIdle();
    const auto finished = queue.takeFinished();
    EXPECT_FALSE(queue.isPending(key(1)));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, key(1));
    EXPECT_TRUE(finished[0].second);
    EXPECT_TRUE(queue.takeFinished().empty());
    // Still one: the second request, made while the first result lay waiting, was ignored.
    EXPECT_EQ(queue.rendered(), 1u);
}

TEST_F(TileRenderQueueTest, AskingTwiceRendersOnceAndDroppedRequestsNotAtAll) {
    // The workers are held at a gate, so that the requests wait in the queue.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> renders = 0;
    // Counts only after the gate, so the total is the number of jobs that ran to the end.
    const auto gated = [&] {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
        ++renders;
        return TileCache::Picture{};
    };
    for (int column = 0; column < 8; ++column)
        queue.request(key(column), gated);
    queue.request(key(5), gated);
    // Only requests still waiting can be dropped. How many the workers have already taken is not
    // fixed, so columns 6 and 7 may or may not be rendered.
    queue.dropQueued([](const TileKey& k) { return k.column >= 6; });
    {
        // The flag changes under the mutex, so that a worker between its check and its wait cannot
        // miss the wake-up.
        std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    driver.runUntilIdle();
    std::set<int64_t> columns;
    for (const auto& [finished, picture] : queue.takeFinished())
        columns.insert(finished.column);
    // The workers had taken some jobs before the drop, and those render all the same.
    EXPECT_EQ(renders.load(), static_cast<int>(columns.size()));
    for (int64_t column = 0; column < 6; ++column)
        EXPECT_TRUE(columns.contains(column)) << column;
    EXPECT_LE(columns.size(), 8u);
}

TEST_F(TileRenderQueueTest, FinishRendersWhatIsQueuedOnThisThread) {
    std::vector<TileKey> keys;
    std::atomic<int> onMain = 0;
    for (int column = 0; column < 20; ++column) {
        keys.push_back(key(column));
        queue.request(keys.back(), [&] {
            onMain += DispatchQueue::main()->isCurrent() ? 1 : 0;
            return TileCache::Picture{};
        });
    }
    // Returns only when all the given tiles are done, whether they were still queued or already
    // with a worker.
    queue.finish(keys);
    EXPECT_EQ(queue.takeFinished().size(), keys.size()) << "all of them, before the loop runs";
    for (const auto& k : keys)
        EXPECT_FALSE(queue.isPending(k));
    driver.runUntilIdle();
    // However many tiles finish, they share one delivery at most; the results had already been
    // taken by hand.
    EXPECT_LE(deliveries, 1);
}

TEST(TileRenderQueueLifetimeTest, AQueueGoneDeliversNothing) {
    kxtest::LoopDriver driver;
    int deliveries = 0;
    {
        // Declared in an inner block so that it is destroyed before the loop runs, while the
        // counter outlives it.
        TileRenderQueue queue([&] { ++deliveries; });
        queue.request(key(1), [] { return TileCache::Picture{}; });
        queue.finish({key(1)});  // done, its delivery still queued on the main loop
    }
    driver.runUntilIdle();
    EXPECT_EQ(deliveries, 0);
}

// --- The map view's tiles ---

class MapTilesTest : public kxtest::MapInWindowTest {
protected:
    // Moves the map 10 points east under the finger's direction: the view shows 10 points more
    // to the east.
    void panEast(double points = 10) {
        // {160, 240} is the middle of the view, so the point 10 to its right becomes the new
        // centre.
        map->setCenterCoordinate(map->convertPoint({160 + points, 240}), false);
    }
};

TEST_F(MapTilesTest, TheFirstFrameRendersEachTileInViewOnce) {
    const auto drawn = tilesDrawn();
    // Equal sizes together with equal sets mean that no tile was drawn twice.
    EXPECT_EQ(drawn.size(), tilesInView().size());
    EXPECT_EQ(asSet(drawn), asSet(tilesInView()));
    EXPECT_EQ(map->tileStatistics().tilesHeld, drawn.size());

    // Forces a new layout without moving the map, which should find all its tiles held.
    map->setNeedsLayout();
    screen.renderToImage();
    settle();
    EXPECT_EQ(tilesDrawn().size(), drawn.size()) << "composed from the cache";
}

TEST_F(MapTilesTest, APanRendersOnlyTheTilesItUncovers) {
    // Thirty steps of 10 points cross a tile edge every 25 or 26 of them.
    size_t rendered = tilesDrawn().size();
    int stepsThatRendered = 0;
    for (int step = 0; step < 30; ++step) {
        const auto before = asSet(tilesInView());
        panEast();
        screen.renderToImage();
        settle();
        const auto drawn = tilesDrawn();
        // The list of drawn tiles only grows, so those of this step are the ones after the
        // previous count.
        const std::vector<Index> fresh(drawn.begin() + static_cast<ptrdiff_t>(rendered),
                                       drawn.end());
        rendered = drawn.size();
        std::set<std::pair<int64_t, int64_t>> uncovered;
        for (const auto& tile : asSet(tilesInView())) {
            if (!before.contains(tile)) uncovered.insert(tile);
        }
        EXPECT_EQ(asSet(fresh), uncovered) << "step " << step;
        EXPECT_EQ(fresh.size(), uncovered.size()) << "each once";
        stepsThatRendered += fresh.empty() ? 0 : 1;
    }
    EXPECT_GE(stepsThatRendered, 1) << "300 points cross a tile edge";
    // Tile edges lie 256 points apart, so a pan of 300 points brings in a new column once or
    // twice.
    EXPECT_LE(stepsThatRendered, 2);
}

TEST_F(MapTilesTest, AZoomDropsTheOldZoomsTiles) {
    const size_t first = tilesDrawn().size();
    map->setRegion({kAtlantic.center, {5.0, 5.0}}, false);
    settle();
    EXPECT_EQ(map->tileStatistics().tilesHeld, tilesInView().size());
    const size_t afterZoom = tilesDrawn().size();
    // The count of drawn tiles runs on through the whole test, so each move adds exactly one
    // viewful to it.
    EXPECT_EQ(afterZoom, first + tilesInView().size());

    // Back to where it was: drawn again, none were kept.
    map->setRegion(kAtlantic, false);
    settle();
    EXPECT_EQ(tilesDrawn().size(), afterZoom + first);
    EXPECT_EQ(map->tileStatistics().tilesHeld, first);
}

TEST_F(MapTilesTest, TheCacheStaysWithinItsBound) {
    for (int step = 0; step < 60; ++step) {
        map->setCenterCoordinate(map->convertPoint({160 + 150, 240 + 100}), false);
        screen.renderToImage();
        settle();
        const TileStatistics tiles = map->tileStatistics();
        // Checked at every step and not just at the end, and an assertion so that the first breach
        // stops the loop.
        ASSERT_LE(tiles.tilesHeld, tiles.capacity) << "step " << step;
        // The bound must never cost a tile that is in view.
        ASSERT_GE(tiles.tilesHeld, tilesInView().size());
    }
    const TileStatistics tiles = map->tileStatistics();
    EXPECT_EQ(tiles.tilesHeld, MapTileLayer::kDefaultCapacity);
    // Each tile here is 256 by 256 pixels of four bytes, which makes 262144 bytes.
    EXPECT_EQ(tiles.bytesHeld, tiles.tilesHeld * 256 * 256 * sizeof(uint32_t));
    // More tiles were drawn than fit, so the cache did have to put some out.
    EXPECT_GT(tiles.tilesRendered, tiles.capacity);
}

// Draws its left half, then waits at a gate before it draws its right half.
class GatedBaseMap final : public BaseMapRenderer {
public:
    void draw(DrawingContext& context, const BaseMapViewport& viewport, MapType) const override {
        context.setFillColor(Color::redColor());
        context.fillRect({0, 0, viewport.size.width / 2, viewport.size.height});
        std::unique_lock lock(mutex_);
        // Blocks the thread that draws the tile until open() is called. The gate does not close
        // again, so later tiles pass straight through.
        opened_.wait(lock, [&] { return open_; });
        context.fillRect(
            {viewport.size.width / 2, 0, viewport.size.width / 2, viewport.size.height});
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    // Mutable, because draw() is const and still has to lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = false;
};

TEST_F(MapTilesTest, ATileNotReadyShowsThePlaceholderNeverHalfItsDrawing) {
    auto gated = std::make_shared<GatedBaseMap>();
    map->setBaseMapRenderer(gated);
    // Draws the frame without waiting. A screenshot through the screen would wait for tiles whose
    // gate is opened further down on this same thread.
    const Image waiting = window->renderFrame();
    for (const Point at : {Point{10, 10}, Point{300, 470}, Point{160, 240}})
        EXPECT_TRUE(colorAt(waiting, at, MapView::kTilePlaceholderColor));
    gated->open();
    settle();
    const Image ready = window->renderFrame();
    for (const Point at : {Point{10, 10}, Point{300, 470}, Point{160, 240}})
        EXPECT_TRUE(colorAt(ready, at, Color::redColor()));
}

TEST_F(MapTilesTest, AScreenshotWaitsForTheTilesInView) {
    // Moves to another region without settling, so the tiles there have yet to be rendered when
    // the shot is taken.
    map->setRegion({{10, 100}, {30, 30}}, false);
    const Image shot = screen.renderToImage();  // no loop turn in between
    for (const Point at : {Point{10, 10}, Point{300, 470}, Point{160, 240}})
        EXPECT_TRUE(colorAt(shot, at, kxtest::FlatBaseMap::kColor));
}

TEST_F(MapTilesTest, AnIdleMapAsksForNoFrames) {
    const int frames = screen.framesDrawn();
    driver.advance(5.0);
    EXPECT_EQ(screen.framesDrawn(), frames);
    // Shows that the frame count does rise when something changes, so that its standing still
    // above means something.
    panEast();
    settle();
    EXPECT_GT(screen.framesDrawn(), frames);
}

TEST_F(MapTilesTest, AnotherMapTypeDrawsItsOwnTiles) {
    const size_t first = tilesDrawn().size();
    map->setMapType(MapType::hybrid);
    settle();
    const auto drawn = baseMap->drawn();
    // The region is the same, so the new type needs as many tiles again. The first half of the
    // list belongs to the standard map, and the loop starts after it.
    ASSERT_EQ(drawn.size(), 2 * first);
    for (size_t i = first; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].type, MapType::hybrid);
    EXPECT_EQ(map->tileStatistics().tilesHeld, first) << "the standard map's tiles went";
}

}  // namespace
}  // namespace platform

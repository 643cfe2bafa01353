#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/map/tile_cache.h"
#include "platform/map/tile_grid.h"

namespace platform {

// Renders tiles on a few worker threads that every map shares, newest request first, and hands
// the pictures back to the main thread whole: a tile is either finished or not there at all.
// Requests, results and waiting belong to the main thread; only the render functions run
// elsewhere, and must be safe to run on any thread, several at once.
class TileRenderQueue {
public:
    using Render = std::function<TileCache::Picture()>;
    using Finished = std::vector<std::pair<TileKey, TileCache::Picture>>;

    // `delivered` runs on the main queue after tiles have finished, for takeFinished(); never
    // once the queue is gone.
    explicit TileRenderQueue(std::function<void()> delivered);
    // Drops the queued requests; a tile being rendered finishes unseen.
    ~TileRenderQueue();
    TileRenderQueue(const TileRenderQueue&) = delete;
    TileRenderQueue& operator=(const TileRenderQueue&) = delete;

    // Queues the tile's render, unless it is pending already.
    void request(const TileKey& key, Render render);
    // Queued, being rendered, or finished and not yet taken.
    bool isPending(const TileKey& key) const;
    // Drops the queued requests the predicate holds for.
    void dropQueued(const std::function<bool(const TileKey&)>& drop);
    // The tiles finished since the last call, in the order they finished.
    Finished takeFinished();
    // Renders those of `keys` still queued on this thread and waits for those being rendered
    // elsewhere; takeFinished() then has them all.
    void finish(const std::vector<TileKey>& keys);

    // Tiles rendered so far.
    uint64_t rendered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform

#include "platform/map/tile_render_queue.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include "platform/foundation/dispatch.h"

namespace platform {
namespace {

// Threads enough to render the tiles a pan uncovers side by side, and to leave the machine
// some room.
constexpr unsigned kMostWorkers = 4;

// The shared workers, made on first use and never destroyed, so their threads serve until the
// process ends.
DispatchQueue& nextWorker() {
    static auto* const workers = [] {
        const unsigned count =
            std::clamp(std::thread::hardware_concurrency(), 2u, kMostWorkers + 1) - 1;
        auto* queues = new std::vector<std::shared_ptr<DispatchQueue>>;
        for (unsigned i = 0; i < count; ++i)
            queues->push_back(DispatchQueue::serial("map.tiles." + std::to_string(i + 1)));
        return queues;
    }();
    static size_t next = 0;  // main thread only
    return *(*workers)[next++ % workers->size()];
}

}  // namespace

struct TileRenderQueue::State : std::enable_shared_from_this<State> {
    struct Job {
        TileKey key;
        Render render;
    };

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Job> queued;  // newest last
    std::unordered_set<TileKey, TileKeyHash> rendering;
    Finished finished;
    uint64_t rendered = 0;
    bool deliveryQueued = false;
    std::function<void()> delivered;  // main thread only

    // Queued, being rendered, or finished and not yet taken.
    bool isPendingLocked(const TileKey& key) const {
        return rendering.contains(key) ||
               std::ranges::any_of(queued, [&](const Job& job) { return job.key == key; }) ||
               std::ranges::any_of(finished, [&](const auto& done) { return done.first == key; });
    }

    // Takes the newest queued job, or the queued job for `wanted` when one is given, and
    // renders it on this thread. False when there was none.
    bool renderQueued(const TileKey* wanted) {
        Job job;
        {
            std::lock_guard lock(mutex);
            auto found = wanted ? std::ranges::find_if(
                                      queued, [&](const Job& j) { return j.key == *wanted; })
                                : (queued.empty() ? queued.end() : std::prev(queued.end()));
            if (found == queued.end()) return false;
            job = std::move(*found);
            queued.erase(found);
            rendering.insert(job.key);
        }
        TileCache::Picture picture = job.render();
        bool deliver = false;
        {
            std::lock_guard lock(mutex);
            rendering.erase(job.key);
            finished.emplace_back(job.key, std::move(picture));
            ++rendered;
            deliver = !std::exchange(deliveryQueued, true);
        }
        changed.notify_all();
        if (deliver) {
            DispatchQueue::main()->async([weak = weak_from_this()] {
                if (auto self = weak.lock()) self->deliver();
            });
        }
        return true;
    }

    void deliver() {
        {
            std::lock_guard lock(mutex);
            deliveryQueued = false;
        }
        if (delivered) delivered();
    }
};

TileRenderQueue::TileRenderQueue(std::function<void()> delivered)
    : state_(std::make_shared<State>()) {
    state_->delivered = std::move(delivered);
}

TileRenderQueue::~TileRenderQueue() {
    state_->delivered = nullptr;
    std::lock_guard lock(state_->mutex);
    state_->queued.clear();
}

void TileRenderQueue::request(const TileKey& key, Render render) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->isPendingLocked(key)) return;
        state_->queued.push_back({key, std::move(render)});
    }
    // One task per request; each takes whichever job is newest when it runs.
    nextWorker().async([state = state_] { state->renderQueued(nullptr); });
}

bool TileRenderQueue::isPending(const TileKey& key) const {
    std::lock_guard lock(state_->mutex);
    return state_->isPendingLocked(key);
}

void TileRenderQueue::dropQueued(const std::function<bool(const TileKey&)>& drop) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->queued, [&](const State::Job& job) { return drop(job.key); });
}

TileRenderQueue::Finished TileRenderQueue::takeFinished() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->finished, {});
}

void TileRenderQueue::finish(const std::vector<TileKey>& keys) {
    for (const auto& key : keys)
        state_->renderQueued(&key);
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] {
        return std::ranges::none_of(
            keys, [&](const TileKey& key) { return state_->rendering.contains(key); });
    });
}

uint64_t TileRenderQueue::rendered() const {
    std::lock_guard lock(state_->mutex);
    return state_->rendered;
}

}  // namespace platform

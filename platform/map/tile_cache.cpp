/*
 * Keeps tiles in a list ordered by use, indexed by a hash map of iterators into it, while bytes_
 * follows the pixels held.
 */
#include "platform/map/tile_cache.h"

#include <algorithm>

namespace platform {
namespace {

size_t bytesOf(const TileCache::Picture& picture) {
    return picture ? picture->pixels().size() * sizeof(uint32_t) : 0;
}

}  // namespace

TileCache::TileCache(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

const TileCache::Picture* TileCache::find(const TileKey& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // Relinks the node without moving the picture, so the iterator in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->picture;
}

void TileCache::insert(const TileKey& key, Picture picture) {
    // emplace would leave an existing key on its old node, so that node goes first.
    if (const auto held = index_.find(key); held != index_.end()) erase(held->second);
    bytes_ += bytesOf(picture);
    entries_.push_front({key, std::move(picture)});
    index_.emplace(key, entries_.begin());
    while (index_.size() > capacity_)
        erase(std::prev(entries_.end()));
}

void TileCache::removeIf(const std::function<bool(const TileKey&)>& drop) {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        const auto next = std::next(entry);
        if (drop(entry->key)) erase(entry);
        entry = next;
    }
}

void TileCache::erase(Entries::iterator entry) {
    bytes_ -= bytesOf(entry->picture);
    // The key lives in the list node, so the index must let go first.
    index_.erase(entry->key);
    entries_.erase(entry);
}

}  // namespace platform

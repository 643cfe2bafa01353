/*
 * Lookups compare text without building a string, and a hit returns a copy that later overwrites
 * leave unchanged.
 */
#include "map/marker_image_cache.h"

std::optional<platform::Image> MarkerImageCache::objectForKey(std::string_view key) const {
    if (auto found = images_.find(key); found != images_.end()) return found->second;
    return std::nullopt;
}

void MarkerImageCache::setObject(const platform::Image& image, std::string_view key) {
    images_.insert_or_assign(std::string(key), image);
}

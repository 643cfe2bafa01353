#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/graphics/image.h"

// A named cache of finished images in memory, by text key. It keeps every image stored for the
// whole run and evicts nothing; the marker images it holds are bounded by the stems, colours and
// rotation steps that exist. Main thread only.
class MarkerImageCache {
public:
    explicit MarkerImageCache(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // The image stored under `key`, or nothing.
    std::optional<platform::Image> objectForKey(std::string_view key) const;
    // Stores `image` under `key`, in place of any image stored there before.
    void setObject(const platform::Image& image, std::string_view key);

    std::size_t count() const { return images_.size(); }

private:
    std::string name_;
    std::map<std::string, platform::Image, std::less<>> images_;
};

/*
 * Finds PNG files by name in a list of folders and remembers each answer. One mutex guards both
 * the folders and the answers, and it stays locked while a file is loaded, so threads asking for
 * the same name at once load it a single time.
 */
#include "platform/graphics/image_catalog.h"

#include "platform/foundation/device.h"
#include "platform/foundation/log.h"

namespace platform {
namespace {

// "alarm.png" and "alarm" both name the stem "alarm".
std::string stemOf(std::string_view name) {
    if (name.ends_with(".png")) name.remove_suffix(4);
    return std::string(name);
}

}  // namespace

ImageCatalog& ImageCatalog::shared() {
    static ImageCatalog catalog;
    return catalog;
}

void ImageCatalog::setFolders(std::vector<std::filesystem::path> folders) {
    std::lock_guard lock(mutex_);
    folders_ = std::move(folders);
    // Answers from the old folders, missing images included, may be wrong for the new ones.
    kept_.clear();
}

std::optional<Image> ImageCatalog::imageNamed(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto found = kept_.find(name); found != kept_.end()) return found->second;
    auto image = load(std::string(name));
    if (!image) log("Images: no image named \"" + std::string(name) + "\"");
    // The key is the name as given, so "alarm" and "alarm.png" get an entry each, though they lead
    // to the same file.
    kept_.emplace(std::string(name), image);
    return image;
}

std::optional<Image> ImageCatalog::load(const std::string& name) const {
    const std::string stem = stemOf(name);
    const bool doubleDensity = currentDevice().screenScale >= 2.0;
    std::error_code ignored;
    for (const auto& folder : folders_) {
        if (doubleDensity) {
            const auto path = folder / (stem + "@2x.png");
            // Folder order counts before density: a plain file in the first folder wins over an
            // @2x file in the second. The first file that exists ends the search, even if it
            // cannot be decoded.
            if (std::filesystem::exists(path, ignored)) return Image::fromPNGFile(path, 2.0);
        }
        const auto path = folder / (stem + ".png");
        if (std::filesystem::exists(path, ignored)) return Image::fromPNGFile(path, 1.0);
    }
    return std::nullopt;
}

}  // namespace platform

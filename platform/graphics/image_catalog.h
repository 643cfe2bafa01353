#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/image.h"

namespace platform {

// Images by name from the application's resource folders, as the phone's image-by-name lookup:
// "alarm.png" (or "alarm") is the file alarm.png of the first folder that has it, and on a
// screen of scale 2 the file alarm@2x.png is taken first, at scale 2. Every answer is kept, a
// missing image too (logged once), so asking again costs nothing. Any thread.
class ImageCatalog {
public:
    static ImageCatalog& shared();

    // The folders searched, in order. Forgets every answer kept so far.
    void setFolders(std::vector<std::filesystem::path> folders);

    std::optional<Image> imageNamed(std::string_view name);

private:
    std::optional<Image> load(const std::string& name) const;

    std::mutex mutex_;
    std::vector<std::filesystem::path> folders_;
    std::map<std::string, std::optional<Image>, std::less<>> kept_;
};

}  // namespace platform

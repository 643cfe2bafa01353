#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class Image;

// The user's photo album: pictures saved as PNG files in the pictures folder (Folders'
// `pictures`, the desktop's XDG Pictures folder), each under a name of its own. Main thread.
class PhotoAlbum {
public:
    explicit PhotoAlbum(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The album in the process's pictures folder.
    static PhotoAlbum forProcess();

    // Saves `image` as "<name> <UTC date and time>.png" on the process clock, or, when that file
    // is there already, with " 2", " 3" and so on before ".png": no picture is ever
    // overwritten. Makes the folder when it is missing. The file written, or nullopt with a log
    // line.
    std::optional<std::filesystem::path> save(const Image& image,
                                              const std::string& name = "Kestrix") const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace platform

/*
 * Saves an image as a new PNG file named after a given name and the current UTC time. The image is
 * encoded once, then numbered names are tried in turn until one is free. Whether a name is free is
 * learned from the attempt to write the file, not from a check beforehand.
 */
#include "platform/services/photo_album.h"

#include <cmath>
#include <ctime>

#include "platform/foundation/clock.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/log.h"
#include "platform/foundation/small_file.h"
#include "platform/graphics/image.h"

namespace platform {
namespace {

// Far more pictures than one second could hold.
constexpr int kMaxNumber = 1000;

// Rounds down, also before 1970: -0.5 becomes -1, where a plain cast would give 0.
std::string utcDateAndTime(double secondsSince1970) {
    const auto seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &utc);
    return text;
}

}  // namespace

PhotoAlbum PhotoAlbum::forProcess() {
    return PhotoAlbum(Folders::forProcess().pictures);
}

std::optional<std::filesystem::path> PhotoAlbum::save(const Image& image,
                                                      const std::string& name) const {
    std::error_code folderError;
    std::filesystem::create_directories(folder_, folderError);
    if (folderError) {
        log("Photo album: cannot create " + folder_.string() + ": " + folderError.message());
        return std::nullopt;
    }
    const std::vector<uint8_t> png = image.pngData();
    const std::string contents(png.begin(), png.end());
    const std::string stem = name + " " + utcDateAndTime(clock().now());
    // Number 1 adds nothing to the name: first "Kestrix 2024-03-11 12-00-00.png", then "Kestrix
    // 2024-03-11 12-00-00 2.png".
    for (int number = 1; number <= kMaxNumber; ++number) {
        const std::filesystem::path file =
            folder_ / (stem + (number == 1 ? "" : " " + std::to_string(number)) + ".png");
        bool taken = false;
        const auto failure = writeNewFile(file, contents, &taken);
        if (!failure) return file;
        // Another number helps only against a taken name; any other failure ends the search.
        if (!taken) {
            log("Photo album: " + *failure);
            return std::nullopt;
        }
    }
    log("Photo album: every name for " + stem + " in " + folder_.string() + " is taken");
    return std::nullopt;
}

}  // namespace platform

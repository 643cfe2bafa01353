/*
 * Works out the config, data and pictures folders from environment variables, the password
 * database and the user's "user-dirs.dirs" file. Variables are read through a passed-in function,
 * so the same rules run on the real environment or on a substitute. The process-wide result is
 * settled once under a mutex, by whichever of useForProcess() and forProcess() comes first, so a
 * chosen home has to be set before anything asks for the folders.
 */
#include "platform/foundation/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/log.h"

namespace platform {
namespace {

constexpr const char* kProgramFolder = "kestrix";

// Treats an empty variable like an unset one, so an empty HOME leads on to the password database.
std::optional<std::string> nonEmpty(const Folders::Environment& environment, const char* name) {
    auto value = environment(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// The user's home directory: $HOME, else the password database's entry.
std::filesystem::path userHome(const Folders::Environment& environment) {
    if (auto home = nonEmpty(environment, "HOME")) return *home;
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when it knows no limit, and 16384 bytes are used then. The strings in
    // `entry` point into this buffer, so the path is built from them before it goes.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still yields 0 but leaves `found` null, so both are checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    log("No home directory is known for this user; keeping settings and data under the current "
        "directory");
    std::error_code ignored;  // should even this fail, the empty path means the same
    return std::filesystem::current_path(ignored);
}

// An XDG base directory: the variable when it holds an absolute path, else home/fallback.
std::filesystem::path xdgFolder(const Folders::Environment& environment, const char* variable,
                                const std::filesystem::path& fallbackUnderHome) {
    if (auto value = nonEmpty(environment, variable)) {
        std::filesystem::path path(*value);
        if (path.is_absolute()) return path;
    }
    return userHome(environment) / fallbackUnderHome;
}

// The pictures folder that the user's "user-dirs.dirs" names (a line
// XDG_PICTURES_DIR="$HOME/Pictures"), else ~/Pictures.
std::filesystem::path picturesFolder(const Folders::Environment& environment) {
    const std::filesystem::path home = userHome(environment);
    // If the file cannot be opened, the loop reads no lines and the default below applies.
    std::ifstream dirs(xdgFolder(environment, "XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
        // Cuts off the 18-character key and the closing quote: XDG_PICTURES_DIR="$HOME/Pics" has
        // 29 characters, leaving the 10 of $HOME/Pics.
        const std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        // The slash is dropped along with "$HOME", because appending a path that starts with "/"
        // would replace `home` instead of extending it.
        if (value.starts_with("$HOME/")) return home / value.substr(6);
        if (value.starts_with('/')) return value;
    }
    return home / "Pictures";
}

struct ProcessFolders {
    std::mutex mutex;
    std::unique_ptr<const Folders> folders;  // set once, then never changed
};

ProcessFolders& processFolders() {
    static ProcessFolders state;
    return state;
}

}  // namespace

Folders Folders::underHome(const std::filesystem::path& home) {
    return Folders{home / "config", home / "data", home / "Pictures"};
}

Folders Folders::fromEnvironment(const Environment& environment) {
    if (auto home = nonEmpty(environment, "KESTRIX_HOME")) return underHome(*home);
    return Folders{xdgFolder(environment, "XDG_CONFIG_HOME", ".config") / kProgramFolder,
                   xdgFolder(environment, "XDG_DATA_HOME", ".local/share") / kProgramFolder,
                   picturesFolder(environment)};
}

Folders Folders::fromEnvironment() {
    return fromEnvironment([](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return std::string(value);
        return std::nullopt;
    });
}

const Folders& Folders::forProcess() {
    auto& state = processFolders();
    std::lock_guard lock(state.mutex);
    if (!state.folders) state.folders = std::make_unique<const Folders>(fromEnvironment());
    // The reference stays valid after the lock is released, because the folders are not replaced
    // once set.
    return *state.folders;
}

bool Folders::useForProcess(Folders folders) {
    auto& state = processFolders();
    std::lock_guard lock(state.mutex);
    if (state.folders) return false;
    state.folders = std::make_unique<const Folders>(std::move(folders));
    return true;
}

}  // namespace platform

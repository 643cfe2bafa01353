#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The folders where the program keeps what the user changes: settings in the config folder,
// stores and files (bookmarks, photos, mail outbox) in the data folder. They follow the XDG base
// directory rules, or all lie under one home directory when one is given (tests, --home DIR, or
// the environment variable KESTRIX_HOME). The folders are not created here; writers create them
// when they first write.
struct Folders {
    std::filesystem::path config;    // e.g. ~/.config/kestrix
    std::filesystem::path data;      // e.g. ~/.local/share/kestrix
    std::filesystem::path pictures;  // the user's pictures, e.g. ~/Pictures: the photo album

    // Reads an environment variable; nullopt when it is not set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // Everything under one directory: <home>/config, <home>/data and <home>/Pictures.
    static Folders underHome(const std::filesystem::path& home);

    // KESTRIX_HOME when set and not empty, else $XDG_CONFIG_HOME/kestrix (default
    // ~/.config/kestrix) and $XDG_DATA_HOME/kestrix (default ~/.local/share/kestrix). An XDG
    // variable that is empty or not an absolute path is ignored, as the XDG rules say. The
    // pictures folder is the XDG_PICTURES_DIR of the user's "user-dirs.dirs" in the config
    // home ("$HOME/..." or an absolute path), else ~/Pictures.
    static Folders fromEnvironment(const Environment& environment);
    static Folders fromEnvironment();  // the process's own environment

    // The process's folders: those fixed by useForProcess(), else, from the first call on, those
    // of the process's environment.
    static const Folders& forProcess();

    // Fixes the process's folders (main does this for --home DIR). Returns false, changing
    // nothing, when they were fixed already or forProcess() has been called.
    static bool useForProcess(Folders folders);
};

}  // namespace platform

/*
 * Derives the config, data and pictures folders from made-up environments and compares them with
 * the expected paths. Folders::fromEnvironment takes a lookup function, so a test can describe an
 * environment without changing the variables of the process. The first test serves that lookup
 * from a map in each case; the second points HOME at a temporary folder and rewrites a
 * user-dirs.dirs file there before each call.
 */
#include "platform/foundation/folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(Folders, FollowTheEnvironment) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        const char* config;
        const char* data;
    };
    const Case cases[] = {
        {"XDG defaults",
         {{"HOME", "/home/u"}},
         "/home/u/.config/kestrix",
         "/home/u/.local/share/kestrix"},
        {"XDG variables",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
         "/cfg/kestrix",
         "/dat/kestrix"},
        {"empty and relative XDG variables are ignored",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "rel"}},
         "/home/u/.config/kestrix",
         "/home/u/.local/share/kestrix"},
        {"one home for everything",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"KESTRIX_HOME", "/tmp/run"}},
         "/tmp/run/config",
         "/tmp/run/data"},
        {"an empty home is ignored",
         {{"HOME", "/home/u"}, {"KESTRIX_HOME", ""}},
         "/home/u/.config/kestrix",
         "/home/u/.local/share/kestrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Folders folders =
            Folders::fromEnvironment([&c](const char* name) -> std::optional<std::string> {
                auto found = c.environment.find(name);
                // An unset variable is nullopt, while one set to "" reaches the code as an empty
                // string; the cases about ignored empty variables need that difference.
                if (found == c.environment.end()) return std::nullopt;
                return found->second;
            });
        EXPECT_EQ(folders.config, c.config);
        EXPECT_EQ(folders.data, c.data);
    }
}

TEST(Folders, ThePicturesAreWhereTheUsersDirectoriesSay) {
    kxtest::TempFolder home;
    const auto environment = [&home](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME") return home.path().string();
        return std::nullopt;
    };
    // There is no .config folder yet, so this is the answer without a user-dirs.dirs file.
    EXPECT_EQ(Folders::fromEnvironment(environment).pictures, home / "Pictures");
    std::filesystem::create_directories(home / ".config");
    const struct {
        const char* line;
        std::filesystem::path pictures;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"relative\"", home / "Pictures"},
        {"# XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "Pictures"},
    };
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of this statement, so the whole file is on disk
        // before the next line reads it. Opening it truncates, so no case sees the line of the one
        // before.
        std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                           << c.line << "\n";
        EXPECT_EQ(Folders::fromEnvironment(environment).pictures, c.pictures) << c.line;
    }
    EXPECT_EQ(Folders::underHome("/tmp/run").pictures, "/tmp/run/Pictures");
}

}  // namespace
}  // namespace platform

#include "platform/foundation/folders.h"

#include <gtest/gtest.h>

#include <map>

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
                if (found == c.environment.end()) return std::nullopt;
                return found->second;
            });
        EXPECT_EQ(folders.config, c.config);
        EXPECT_EQ(folders.data, c.data);
    }
}

}  // namespace
}  // namespace platform

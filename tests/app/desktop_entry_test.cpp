#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/bundle.h"
#include "screens/social_network.h"

namespace {

// GeoClue and the notification service know the program by its desktop id, the name of its
// .desktop file, which the program gives them as its executable's name.
TEST(DesktopEntry, IsNamedAfterTheExecutableAndStartsItWithItsURLs) {
    const std::string name(platform::Bundle::main().executableName);
    std::ifstream file(std::string(KX_RESOURCES_SOURCE_DIR) + "/" + name + ".desktop");
    ASSERT_TRUE(file) << name << ".desktop";
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.str().find("\nExec=" + name + " %u\n"), std::string::npos);
    // Its own launch URLs, and the returns of the social network's login.
    EXPECT_NE(text.str().find("\nMimeType=x-scheme-handler/kskestrix;x-scheme-handler/fb" +
                              std::string(kDefaultFacebookApplicationId) + "hd;\n"),
              std::string::npos);
}

}  // namespace

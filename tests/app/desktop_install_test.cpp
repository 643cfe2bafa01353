// The install step's desktop entry, as the desktop's own tools start the program from a URL.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/running_program.h"
#include "tests/support/temp_folder.h"

namespace {

using kxtest::eventually;
using kxtest::RunningProgram;

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opening a kskestrix URL on the desktop starts the installed program with its arguments, each
// as it was given, and the URL.
TEST(DesktopInstall, AnOpenedURLStartsTheInstalledProgramWithItsArguments) {
    kxtest::TempFolder user;
    // Writes each argument it gets on a line of its own.
    const auto program = user / "program";
    const auto received = user / "arguments";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << received.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const RunningProgram::Options desktop{{{"HOME", user.path().string()},
                                           {"XDG_DATA_HOME", (user / "data").string()},
                                           {"XDG_CONFIG_HOME", (user / "config").string()},
                                           {"XDG_DATA_DIRS", (user / "data").string()}},
                                          std::nullopt};
    const std::vector<std::string> arguments = {"--home", "/tmp/a home", "--server",
                                                "http://127.0.0.1:8080/%20$x", "q\"u`o\\te"};

    std::vector<std::string> install{"/bin/bash", KX_INSTALL_SCRIPT, program.string()};
    install.insert(install.end(), arguments.begin(), arguments.end());
    RunningProgram installing(install, desktop);
    ASSERT_EQ(installing.wait().exitCode, 0);
    const std::string entry = contentsOf(user / "data" / "applications" / "kestrix.desktop");
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/kskestrix;"), std::string::npos) << entry;

    RunningProgram opening({"/usr/bin/gio", "open", "kskestrix:?flight=BAW123&screen=2"}, desktop);
    ASSERT_EQ(opening.wait().exitCode, 0);
    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + "\n";
    expected += "kskestrix:?flight=BAW123&screen=2\n";
    EXPECT_TRUE(eventually([&] { return contentsOf(received) == expected; }))
        << contentsOf(received);

    // The social network's login returns through a scheme of the entry's too.
    const std::string loginReturn = "fb100200300400500hd://authorize?code=C&state=S";
    RunningProgram returning({"/usr/bin/gio", "open", loginReturn}, desktop);
    ASSERT_EQ(returning.wait().exitCode, 0);
    expected.erase(expected.rfind("kskestrix:"));
    expected += loginReturn + "\n";
    EXPECT_TRUE(eventually([&] { return contentsOf(received) == expected; }))
        << contentsOf(received);

    // Installing again replaces the entry.
    RunningProgram again({"/bin/bash", KX_INSTALL_SCRIPT, program.string()}, desktop);
    ASSERT_EQ(again.wait().exitCode, 0);
    EXPECT_NE(contentsOf(user / "data" / "applications" / "kestrix.desktop")
                  .find("\nExec=" + program.string() + " %u\n"),
              std::string::npos);
}

}  // namespace

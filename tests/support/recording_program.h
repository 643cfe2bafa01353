#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kxtest {

// A program for a test to have started in place of a desktop tool (the browser, the mail
// program): it writes down the arguments of each start, then exits with the status the test
// chose. arguments() reads them back, every start's one after another.
class RecordingProgram {
public:
    explicit RecordingProgram(int exitStatus = 0) {
        // Each argument ends with a record separator, which no argument of the program's holds.
        std::ofstream(program_)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\036' \"$a\"; done >> '"
            << arguments_.string() << "'\nexit " << exitStatus << "\n";
        ::chmod(program_.c_str(), 0755);
    }

    std::string path() const { return program_.string(); }

    std::vector<std::string> arguments() const {
        std::ifstream in(arguments_);
        std::vector<std::string> parts;
        for (std::string part; std::getline(in, part, '\036');)
            parts.push_back(part);
        return parts;
    }

private:
    TempFolder folder_;
    std::filesystem::path program_ = folder_ / "program";
    std::filesystem::path arguments_ = folder_ / "arguments";
};

}  // namespace kxtest

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The program's format texts filled in, as the phone's string formatting fills them: each "%@"
// takes the next of `values`, "%%" is a "%", and everything else stays as it stands (so does a
// "%@" left over when the values run out). The values go in as they are: a "%@" inside one is
// not filled again.
std::string formatText(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace platform

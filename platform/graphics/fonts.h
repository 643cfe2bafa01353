#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one open font that every text of the program is drawn in, so that text looks and measures
// the same on every machine and tests can probe its pixels: DejaVu Sans 2.37 as Debian's
// fonts-dejavu-core package installs it (regular and bold). The phone's font names map onto it.
inline constexpr std::string_view kPinnedFontFamily = "DejaVu Sans";
inline constexpr std::string_view kPinnedFontFolder = "/usr/share/fonts/truetype/dejavu";
inline constexpr std::string_view kPinnedFontFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

struct FontFace {
    std::string family;
    bool bold = false;
    bool operator==(const FontFace&) const = default;
};

// The face that stands for a phone font name such as "Helvetica", "HelveticaNeue" or
// "Helvetica-Bold". A name the table does not know gets the regular face, bold when the name
// ends in "-Bold", and one log line the first time it is seen.
FontFace fontFaceFor(std::string_view phoneFontName);

}  // namespace platform

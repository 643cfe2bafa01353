/*
 * Resolves phone font names to the pinned family, first by exact match in a constant table and
 * then by a fallback. The set of names already logged is the only changing state, and a mutex
 * guards it.
 */
#include "platform/graphics/fonts.h"

#include <mutex>
#include <set>

#include "platform/foundation/log.h"

namespace platform {
namespace {

struct Alias {
    std::string_view phoneName;
    bool bold;
};

// The phone fonts the program's screens name, all sans-serif faces.
constexpr Alias kAliases[] = {
    {"Helvetica", false},
    {"Helvetica-Bold", true},
    {"HelveticaNeue", false},
    {"HelveticaNeue-Bold", true},
};

void logUnknownOnce(std::string_view name) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> seen;
    std::lock_guard lock(mutex);
    // The insertion fails for a name already in the set, which ends the call before logging.
    if (!seen.emplace(name).second) return;
    log("Fonts: no face is known for \"" + std::string(name) + "\"; using " +
        std::string(kPinnedFontFamily));
}

}  // namespace

FontFace fontFaceFor(std::string_view phoneFontName) {
    for (const auto& alias : kAliases) {
        if (alias.phoneName == phoneFontName) return {std::string(kPinnedFontFamily), alias.bold};
    }
    logUnknownOnce(phoneFontName);
    // "Courier-Bold" comes out bold, "Courier-BoldOblique" regular.
    return {std::string(kPinnedFontFamily), phoneFontName.ends_with("-Bold")};
}

}  // namespace platform

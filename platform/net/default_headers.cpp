/*
 * Turns the process's locale variables into an Accept-Language value, and bundle and device facts
 * into a User-Agent value. preferredLanguages picks candidate names from a LocaleEnvironment,
 * languageTag turns each into a tag or rejects it, and acceptLanguageValue joins the survivors.
 * The environment is read only in LocaleEnvironment::current; the other functions take what they
 * need as arguments.
 */
#include "platform/net/default_headers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/net/http_headers.h"

namespace platform {
namespace {

// An unset variable and one set to nothing both give "", so callers need only test empty().
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A language code (2 or 3 letters) or a region code (2 or 3 letters or digits).
bool isCode(std::string_view text, bool digitsAllowed) {
    return text.size() >= 2 && text.size() <= 3 && std::ranges::all_of(text, [&](char c) {
               // std::isalpha is undefined for negative values, which a stray byte above 0x7f has
               // where char is signed.
               const auto byte = static_cast<unsigned char>(c);
               return std::isalpha(byte) || (digitsAllowed && std::isdigit(byte));
           });
}

// "en_GB.UTF-8@euro" gives "en-GB", "de" gives "de"; "C", "POSIX" and anything that is not a
// language code with an optional region give nothing.
std::optional<std::string> languageTag(std::string_view localeName) {
    const std::string cleaned = withoutControlCharacters(localeName);
    std::string_view name = cleaned;
    name = name.substr(0, name.find_first_of(".@"));
    const auto underscore = name.find('_');
    // Without an underscore the position is npos and substr keeps the whole name, so "de" gives
    // the language "de" and no region.
    std::string language(name.substr(0, underscore));
    std::string region(underscore == std::string_view::npos ? "" : name.substr(underscore + 1));
    if (!isCode(language, false)) return std::nullopt;
    // An underscore calls for a valid region: "en_" is rejected outright, not read as "en".
    if (underscore != std::string_view::npos && !isCode(region, true)) return std::nullopt;
    std::ranges::transform(language, language.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    std::ranges::transform(region, region.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return region.empty() ? language : language + "-" + region;
}

}  // namespace

LocaleEnvironment LocaleEnvironment::current() {
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment) {
    const std::string& locale = !environment.lcAll.empty()        ? environment.lcAll
                                : !environment.lcMessages.empty() ? environment.lcMessages
                                                                  : environment.lang;
    // Cutting at the dot makes "C.UTF-8" count as plain too, so LANGUAGE is ignored there as well.
    const std::string_view localeBase = std::string_view(locale).substr(0, locale.find('.'));
    const bool plainLocale = localeBase == "C" || localeBase == "POSIX";

    std::vector<std::string> names;
    if (!plainLocale && !environment.language.empty()) {
        std::string_view list = environment.language;
        while (!list.empty()) {
            const auto colon = list.find(':');
            names.emplace_back(list.substr(0, colon));
            // With no colon left the whole rest goes, which ends the loop; npos + 1 would wrap to
            // 0 and loop forever. An empty entry, as in "en::de", is kept here and rejected by
            // languageTag.
            list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
        }
    }
    // The locale stands in only when LANGUAGE gave no entries; a list of unusable entries leads to
    // "en" below.
    if (names.empty()) names.push_back(locale);

    std::vector<std::string> languages;
    for (const auto& name : names) {
        auto tag = languageTag(name);
        // Tags are compared after normalising, so "en_GB.UTF-8" and "en_gb" count once, at the
        // earlier place.
        if (tag && std::ranges::find(languages, *tag) == languages.end()) {
            languages.push_back(std::move(*tag));
        }
    }
    if (languages.empty()) languages.emplace_back("en");
    return languages;
}

std::string acceptLanguageValue(const std::vector<std::string>& languages) {
    std::string joined;
    for (const auto& language : languages) {
        if (!joined.empty()) joined += ", ";
        joined += language;
    }
    // Expects at least one language, as preferredLanguages guarantees; an empty list would leave a
    // leading comma.
    return joined + ", en-us;q=0.8";
}

std::string userAgentValue(const Bundle& bundle, const DeviceFacts& device) {
    const std::string_view name =
        bundle.executableName.empty() ? bundle.displayName : bundle.executableName;
    // Fixed notation with two decimals, independent of the process's locale; the clamp keeps any
    // scale within the buffer.
    char scale[32];
    const auto written =
        std::to_chars(scale, scale + sizeof scale, std::clamp(device.screenScale, 0.0, 1000.0),
                      std::chars_format::fixed, 2);
    // std::to_chars writes no terminating null, so the length comes from the end pointer: a scale
    // of 2 gives the four characters "2.00".
    const std::string_view scaleText(scale, static_cast<std::size_t>(written.ptr - scale));
    return std::string(name) + "/" + std::string(bundle.version) + " (" + device.modelIdentifier +
           "; iOS " + device.systemVersion + "; Scale/" + std::string(scaleText) + ")";
}

}  // namespace platform

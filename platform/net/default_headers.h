#pragma once

#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"

namespace platform {

// The locale variables that name the user's languages, as the environment gives them.
struct LocaleEnvironment {
    std::string language;    // LANGUAGE: a list such as "en_GB:en:de"
    std::string lcAll;       // LC_ALL
    std::string lcMessages;  // LC_MESSAGES
    std::string lang;        // LANG

    static LocaleEnvironment current();
};

// The user's preferred languages as language tags ("en-GB", "de"), most preferred first, without
// repeats. The LANGUAGE list leads unless the locale is "C" or "POSIX"; otherwise the locale
// named by the first of LC_ALL, LC_MESSAGES and LANG that is set. Entries that are no language
// name ("C", stray bytes) are left out, and with none left the list is "en".
std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment);

// "en-GB, en, en-us;q=0.8" for the languages "en-GB" and "en".
std::string acceptLanguageValue(const std::vector<std::string>& languages);

// "kestrix/1.0.0 (x86_64; iOS 6.1.0; Scale/2.00)": the executable name (the display name when
// there is none), the version, the device model, the system version and the screen scale.
std::string userAgentValue(const Bundle& bundle, const DeviceFacts& device);

}  // namespace platform

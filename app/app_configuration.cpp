/*
 * Reads configuration texts from the user defaults, each lookup paired with a built-in value.
 */
#include "app/app_configuration.h"

#include "platform/foundation/user_defaults.h"

namespace {

// The fallback applies only when the key has no text. The defaults are read at each call, so a
// changed value shows up at the next one.
std::string configured(const char* key, const char* otherwise) {
    return platform::UserDefaults::standard().stringForKey(key).value_or(otherwise);
}

}  // namespace

std::string crashReporterBetaIdentifier() {
    return configured("ksCrashReporterBetaIdentifier", "6b657374726978626574616275696c64");
}

std::string crashReporterLiveIdentifier() {
    return configured("ksCrashReporterLiveIdentifier", "6b65737472697873746f72656275696c");
}

std::string crashReportUploadAddress() {
    return configured("ksCrashReportUploadAddress", "");
}

std::string storePageAddress() {
    return configured("ksStorePageAddress", "https://apps.example.com/kestrix/review");
}

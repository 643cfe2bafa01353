// The URLs handed to the program: launch URLs of its own scheme, and the return of a login that
// the social client started.

#include "app/AppDelegate.h"
#include "app/launch_url.h"
#include "app/login_return.h"
#include "platform/foundation/user_defaults.h"
#include "screens/ksFacebookManager.h"
#include "settings/ksSettingsManager.h"
#include "traffic/ksLiveDataManager.h"

bool AppDelegate::openURL(const std::string& url) {
    return handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(std::string_view url) {
    const auto parts = splitURL(url);
    if (!parts) return false;
    if (parts->scheme == kLaunchURLScheme) {
        parseURLForLaunch(url);
        return true;
    }
    return handOverLoginReturn(socialClient(), url);
}

void AppDelegate::parseURLForLaunch(std::string_view url) {
    const auto parts = splitURL(url);
    const QueryDictionary query = parseQueryString(parts && parts->query ? *parts->query : "");
    if (const auto flight = query.find("flight"); flight != query.end()) {
        ksLiveDataManager::sharedInstance().processLaunchWithFlightNo(flight->second);
    }
    if (const auto screen = query.find("screen"); screen != query.end()) {
        ksSettingsManager::sharedInstance().setPlaneDetails(integerReading(screen->second));
    }
    if (const auto test = query.find("merltest"); test != query.end()) {
        // Kept as given, not reduced to 0 or 1; the next launch loads it as on only when it is 1.
        writeSetting(ksSettingsManager::Setting::MERLTest, integerReading(test->second));
        platform::UserDefaults::standard().synchronize();
    }
}

platform::LoginReturnReceiver* AppDelegate::socialClient() {
    // The newest client of the photo upload; none before the first share of the run.
    return ksFacebookManager::sharedInstance().facebook().get();
}

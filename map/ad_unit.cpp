/*
 * Looks the identifier up in the user defaults afresh at every call.
 */
#include "map/ad_unit.h"

#include "platform/foundation/user_defaults.h"

std::string adUnitIdentifier() {
    return platform::UserDefaults::standard()
        .stringForKey("ksAdUnitIdentifier")
        .value_or(kDefaultAdUnitIdentifier);
}

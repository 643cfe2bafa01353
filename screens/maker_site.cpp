/*
 * Looks up each page address in the user defaults at every call, so a changed value counts from
 * the next call on.
 */
#include "screens/maker_site.h"

#include "platform/foundation/user_defaults.h"
#include "traffic/data_server.h"

std::string makerSiteBaseAddress() {
    return platform::UserDefaults::standard()
        .stringForKey("ksMakerSiteAddress")
        .value_or(dataServerBaseAddress());
}

std::string storeWebPageAddress() {
    return platform::UserDefaults::standard()
        .stringForKey("ksStoreWebPageAddress")
        .value_or("https://apps.example.com/kestrix");
}

/*
 * Puts together the message, page link and tweet address for a shared aircraft, with both web
 * addresses replaceable through user defaults.
 */
#include "map/share_texts.h"

#include "platform/foundation/format_text.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/url_encoding.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_query.h"

namespace {

std::string configured(const char* key, const char* otherwise) {
    return platform::UserDefaults::standard().stringForKey(key).value_or(otherwise);
}

}  // namespace

// A stored value should not end in a slash, because shareLink() adds one itself.
std::string shareBaseAddress() {
    return configured("ksShareBaseAddress", "https://kestrix.example.com");
}

std::string shareText(std::string_view registration, std::string_view flightNumber) {
    return platform::formatText(platform::localized("Spotted! %@ (%@) using Kestrix"),
                                {registration, flightNumber});
}

std::string shareLink(std::string_view flightNumber) {
    return shareBaseAddress() + "/flight/" + platform::percentEncoded(flightNumber);
}

// The "?" is added whatever the defaults hold, so a stored tweet address must not bring a query of
// its own.
std::string tweetAddress(std::string_view text, std::string_view link) {
    return configured("ksTweetAddress", "https://twitter.com/intent/tweet") + std::string("?") +
           platform::queryText({{"text", std::string(text)}, {"url", std::string(link)}});
}

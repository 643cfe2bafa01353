/*
 * Decides on a background queue whether the maker's message page carries a number that is new to
 * this device. appLaunched() queues a checker, whose _appLaunched() tests the network, fetches and
 * reads the page and compares its number with the one in the user defaults. That stored number is
 * the state shared by successive checks, and the serial queue keeps its read and write together. A
 * new message with a web address goes to the main queue, where it is posted as a notification.
 */
#include "screens/QuillaneUpdates.h"

#include <algorithm>
#include <memory>

#include "map/map_notifications.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/blocking_fetch.h"
#include "platform/net/network_routes.h"
#include "platform/net/url_resolution.h"
#include "platform/net/web_address.h"
#include "screens/maker_site.h"
#include "screens/message_page.h"

namespace {

// The one queue that every check runs on, in turn; never destroyed.
const std::shared_ptr<platform::DispatchQueue>& checkQueue() {
    static auto* const queue = new std::shared_ptr<platform::DispatchQueue>(
        platform::DispatchQueue::serial("com.quillane.messagecheck"));
    return *queue;
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void QuillaneUpdates::appLaunched() {
    // Each check is a checker of its own, held by its task until it ends.
    checkQueue()->async(
        [checker = std::make_shared<QuillaneUpdates>()] { checker->_appLaunched(); });
}

void QuillaneUpdates::_appLaunched() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const auto announcement =
        connectedToNetwork() ? readMessagePage(fetchMessagePage()) : std::nullopt;
    if (announcement) {
        const int64_t last = defaults.integerForKey(kLastMessageKey);
        const int number = announcement->number;
        // With 7 recorded, a page numbered 7 changes nothing, 8 is recorded and announced, and 3
        // is recorded silently, so that 4 is announced later. A missing key reads as 0, which
        // marks the first check.
        if (last == 0 || number < last) {
            // A first check, or a number gone back (a new series of messages), only records it.
            defaults.setInteger(kLastMessageKey, number);
        } else if (number > last) {
            // Recorded before the address is tested, so a message with an unusable address is
            // logged once and not again at the next check.
            defaults.setInteger(kLastMessageKey, number);
            // The address comes from the network: only a web address goes on to be shown.
            if (platform::isHttpAddress(announcement->address)) {
                platform::DispatchQueue::main()->async(
                    [address = announcement->address] { showPromptWithMsg(address); });
            } else {
                platform::log("Message " + std::to_string(number) +
                              " is not shown: its address is not an http or https one: " +
                              announcement->address);
            }
        }
    }
    defaults.synchronize();
}

bool QuillaneUpdates::connectedToNetwork() {
    // The result has three states: empty when the tables could not be read, false without a route,
    // true with one.
    const auto routed = platform::hasNetworkRoute(platform::routeTables());
    if (!routed) {
        platform::log("Error. Could not recover network reachability flags");
        return false;
    }
    if (!*routed) return false;
    const std::string root = platform::resolveUrl(makerSiteBaseAddress(), "/");
    if (!platform::isHttpAddress(root)) return false;
    platform::HttpRequest probe("GET", root);
    probe.setTimeoutInterval(kProbeTimeout);
    probe.setHeader("Cache-Control", "no-cache");
    // start() is given an empty handler and its reply is not awaited, so a true result means that
    // the probe was handed over, not that the site answered.
    platform::httpTransport()->start(probe, [](platform::HttpResult) {});
    return true;
}

std::string QuillaneUpdates::fetchMessagePage() {
    const platform::HttpRequest request(
        "GET", platform::resolveUrl(makerSiteBaseAddress(), kMessagePagePath));
    const platform::HttpResult reply = platform::fetchBlocking(request);
    const auto* response = std::get_if<platform::HttpResponse>(&reply);
    // A transport failure and a status outside 200 to 299, such as 404, both give an empty page.
    if (!response || response->statusCode < 200 || response->statusCode > 299) return {};
    return isAscii(response->body) ? response->body : std::string();
}

void QuillaneUpdates::showPromptWithMsg(const std::string& address) {
    platform::NotificationCenter::defaultCenter().post(kMessagingNotification, nullptr, address);
}

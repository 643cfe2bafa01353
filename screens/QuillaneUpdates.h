#pragma once

#include <string>

// The maker's message checker. At every launch and every return to the foreground it reads the
// message page on the maker's web site (makerSiteBaseAddress() + kMessagePagePath), off the main
// thread; when the page names a message higher than the last one this device recorded under
// kLastMessageKey, it announces the page's address on the main thread with the notification
// "com.quillane.ksmessaging" (the address is the notification's userInfo, a std::string). The
// first check on a device only records the number. Checks run one after another on one serial
// queue, so two that are started close together never announce one message twice.
class QuillaneUpdates {
public:
    static constexpr const char* kMessagePagePath = "/appmsg/RU3RideVod.asp";
    static constexpr const char* kLastMessageKey = "kquillaneLastMessage";
    // The probe of the site's root gives up after this long; its reply is not used.
    static constexpr double kProbeTimeout = 20.0;

    // Queues a check and returns at once. Main thread.
    static void appLaunched();

    // The check itself, on the checkers' queue.
    void _appLaunched();
    // Whether the machine has a network route (logged when the routing tables cannot be read),
    // and a probe of the site could be sent.
    bool connectedToNetwork();
    // Posts the announcement; main thread.
    static void showPromptWithMsg(const std::string& address);

private:
    // The message page as ASCII text; empty when it cannot be fetched or is not ASCII.
    std::string fetchMessagePage();
};

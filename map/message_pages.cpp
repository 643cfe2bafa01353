// The maker's message pages, presented over the map in the web page screen.

#include "map/mapViewController.h"
#include "platform/ui/window.h"
#include "screens/WebViewController.h"

void mapViewController::showMessagePage(std::string address) {
    waitingMessagePages_.push_back(std::move(address));
    presentWaitingMessagePage();
}

void mapViewController::presentWaitingMessagePage() {
    // The platform presents one screen over another at a time: a page announced while a screen
    // is shown over the map waits until the map is shown again.
    if (waitingMessagePages_.empty() || presentedViewController() || !isViewLoaded()) return;
    const platform::Window* window = view()->window();
    if (!window || window->isInTransition()) return;
    auto page = std::make_shared<WebViewController>();
    page->setUrlString(std::move(waitingMessagePages_.front()));
    waitingMessagePages_.pop_front();
    presentViewController(page, true);
}

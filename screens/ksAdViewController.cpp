/*
 * Runs the advertisement screen, which a timer started on loading makes closable and which gets
 * its picture on appearing.
 */
#include "screens/ksAdViewController.h"

#include "platform/foundation/dispatch.h"
#include "platform/graphics/image_catalog.h"
#include "screens/maker_site.h"

ksAdViewController::ksAdViewController(std::string layoutName, platform::UrlOpener opener)
    : ViewController(std::move(layoutName)), opener_(std::move(opener)) {}

void ksAdViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The screen may be gone by then.
    platform::DispatchQueue::main()->after(
        kCloseButtonDelay,
        [weak = std::weak_ptr(std::static_pointer_cast<ksAdViewController>(shared_from_this()))] {
            // The block holds a weak pointer, so a pending timer does not keep a dismissed screen
            // alive.
            auto screen = weak.lock();
            if (screen && screen->closeButton_) screen->closeButton_->setEnabled(true);
        });
}

void ksAdViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (adImage_) {
        // The number is read here, so setAdNumber has to come first; 3 asks for the picture "3".
        adImage_->setImage(platform::ImageCatalog::shared().imageNamed(std::to_string(adNumber_)));
    }
}

void ksAdViewController::closePress() {
    dismissViewController(true);
}

void ksAdViewController::storePress() {
    opener_(storeWebPageAddress());
}

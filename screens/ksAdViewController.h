#pragma once

#include <memory>
#include <string>

#include "platform/services/url_opener.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

// The house advertisement: one of the seven pictures "1" to "7" over the whole screen, with a
// close button that can be used from 2 seconds after the screen's view has loaded and a button
// that opens the program's store page. Presented over the map by the application delegate; it
// dismisses itself. Main thread only.
class ksAdViewController final : public platform::ViewController {
public:
    static constexpr const char* kLayoutName = "ksAdViewController";
    static constexpr double kCloseButtonDelay = 2.0;

    explicit ksAdViewController(std::string layoutName = kLayoutName,
                                platform::UrlOpener opener = platform::desktopUrlOpener());

    int adNumber() const { return adNumber_; }
    void setAdNumber(int number) { adNumber_ = number; }

    // --- Outlets, connected by the screen's layout ---
    const std::shared_ptr<platform::BarButtonItem>& closeButton() const { return closeButton_; }
    void setCloseButton(std::shared_ptr<platform::BarButtonItem> item) {
        closeButton_ = std::move(item);
    }
    const std::shared_ptr<platform::ImageView>& adImage() const { return adImage_; }
    void setAdImage(std::shared_ptr<platform::ImageView> view) { adImage_ = std::move(view); }

    void viewDidLoad() override;
    // Shows the picture named by the advertisement's number; a missing one leaves it empty.
    void viewDidAppear(bool animated) override;

    // --- Actions ---
    void closePress();
    // Opens the program's store page in the browser.
    void storePress();

private:
    platform::UrlOpener opener_;
    int adNumber_ = 0;
    std::shared_ptr<platform::BarButtonItem> closeButton_;
    std::shared_ptr<platform::ImageView> adImage_;
};

// Sharing the aircraft whose callout button was tapped: the screenshot with the logo strip, the
// share sheet, and its four ways out.

#include "map/mapViewController.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/log.h"
#include "platform/graphics/image_canvas.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/notice_panel.h"
#include "platform/ui/screen.h"
#include "screens/ksFacebookManager.h"
#include "traffic/QUILPlane.h"

namespace {

using platform::localized;

constexpr const char* kLogoName = "mini-logo.png";
constexpr const char* kAttachmentName = "KestrixScreenshot.png";
constexpr double kNoticeSeconds = 2.0;

// The values are positions in the title list that calloutAccessoryControlTapped() gives the sheet,
// so the two must change together. If "Tweet" moved to the front there, index 0 would still share
// to Facebook.
enum ShareButton { facebook = 0, tweet = 1, email = 2, photoAlbum = 3 };

// The screenshot with the logo drawn directly below it, left-aligned, at the screenshot's scale;
// the screenshot alone when there is no logo.
platform::Image withLogoBelow(const platform::Image& shot) {
    const auto logo = platform::ImageCatalog::shared().imageNamed(kLogoName);
    if (!logo) return shot;
    const platform::Size size = shot.size();
    // A shot of 320 by 480 with a logo 30 high gives a canvas of 320 by 510, with the logo's top
    // edge at 480. The width stays that of the shot, so a wider logo loses its right end.
    platform::ImageCanvas canvas({size.width, size.height + logo->size().height}, shot.scale());
    canvas.context().drawImage(shot, platform::Point{0, 0});
    canvas.context().drawImage(*logo, platform::Point{0, size.height});
    return canvas.image();
}

}  // namespace

// Draws the whole root view, not just the map, into an image at the screen's scale, so toolbars
// that belong to the view are in it too.
platform::Image mapViewController::screenshot() {
    const auto& root = view();
    platform::ImageCanvas canvas(root->bounds().size, platform::Screen::scale());
    root->renderInContext(canvas.context());
    return canvas.image();
}

void mapViewController::calloutAccessoryControlTapped(platform::MapView&,
                                                      platform::AnnotationView& annotationView,
                                                      platform::View&) {
    // The picture is taken before the sheet goes up, so the sheet cannot appear in it. Picture and
    // aircraft wait in members because the choice arrives later, in actionSheet().
    screenshotPassed_ = withLogoBelow(screenshot());
    // Null when the tapped marker is no QUILPlane. The sheet still opens then, and actionSheet()
    // returns without sharing.
    detailPlane_ = std::dynamic_pointer_cast<QUILPlane>(annotationView.annotation());
    auto sheet = std::make_shared<platform::ActionSheet>(
        localized("Share"), std::static_pointer_cast<mapViewController>(shared_from_this()),
        localized("Cancel"),
        std::vector<std::string>{localized("Facebook"), localized("Tweet"), localized("Email"),
                                 localized("Save to Photo Album")});
    sheet->setActionSheetStyle(platform::ActionSheet::Style::blackTranslucent);
    sheet->showInView(*view());
}

void mapViewController::actionSheet(platform::ActionSheet&, int clickedButtonAtIndex) {
    if (!detailPlane_ || !screenshotPassed_) return;
    const std::string flightNumber = detailPlane_->planeFlightNo().stringValue();
    const std::string text = shareText(detailPlane_->planeReg().stringValue(), flightNumber);
    const std::string link = shareLink(flightNumber);
    // An index outside the four share buttons reaches the default case and shares nothing.
    switch (clickedButtonAtIndex) {
        case facebook: {
            ksFacebookManager& manager = ksFacebookManager::sharedInstance();
            manager.authWithFacebook();
            // The picture is posted only if the manager already counts as authenticated here.
            // Nothing in this method posts it later, once a login completes.
            if (manager.isAuthenticated()) {
                manager.postImageToFB(*screenshotPassed_, text);
            } else {
                // The user shares again once logged in; a login that waits is not started
                // twice.
                manager.authWithFacebook();
            }
            break;
        }
        case tweet:
            if (!shareServices_.openUrl(tweetAddress(text, link))) {
                platform::NoticePanel::show(
                    *view(), platform::NoticeType::error, localized("Error!"),
                    localized("Twitter sharing requires iOS5 or later"), kNoticeSeconds);
            }
            break;
        case email: {
            // Asked first, so that without a mail account the user gets the notice and no PNG is
            // encoded.
            if (!shareServices_.mail.canSendMail()) {
                platform::NoticePanel::show(
                    *view(), platform::NoticeType::error, localized("Error!"),
                    localized("Please set up a mail account on this device"), kNoticeSeconds);
                break;
            }
            const std::vector<uint8_t> png = screenshotPassed_->pngData();
            // The mail program's answer can come after this screen has gone. The callback
            // therefore holds the screen weakly and drops the result when nobody is left to take
            // it.
            std::weak_ptr<mapViewController> weak =
                std::static_pointer_cast<mapViewController>(shared_from_this());
            // The subject is the share text alone, and the body repeats it with the link after a
            // space. The attachment's string is built from iterators, so zero bytes inside the PNG
            // do not cut it short.
            shareServices_.mail.compose(
                {text, text + " " + link,
                 platform::MailAttachment{kAttachmentName, "image/png",
                                          std::string(png.begin(), png.end())}},
                [weak](platform::MailComposer::Result result) {
                    if (auto self = weak.lock()) self->mailComposeControllerDidFinish(result);
                });
            break;
        }
        case photoAlbum:
            // Saves the same image as the other ways use, logo strip included.
            shareServices_.album.save(*screenshotPassed_);
            break;
        default:
            break;
    }
}

void mapViewController::mailComposeControllerDidFinish(platform::MailComposer::Result result) {
    // The mail program took the message or not; whether it was sent is the user's business
    // there, so no notice claims it.
    if (result == platform::MailComposer::Result::failed) {
        platform::log("Mail: the share could not be handed to the mail program");
    }
}

/*
 * Answers each request on a later turn of the main queue and draws a placeholder once one has been
 * granted. The banner must already be owned by a shared_ptr when loadRequest is called. The
 * identifier and delegate are read when the answer runs, so they may still be set after the
 * request.
 */
#include "platform/services/ad_banner_view.h"

#include "platform/foundation/dispatch.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/text.h"

namespace platform {

AdBannerView::AdBannerView(Point origin) : View(Rect{origin, kPortraitSize}) {}

void AdBannerView::loadRequest(const AdRequest& request) {
    lastRequest_ = request;
    // Answered later, as a network's answer would be; a banner gone by then hears nothing.
    DispatchQueue::main()->async([weak = std::weak_ptr<View>(shared_from_this())] {
        auto view = weak.lock();
        if (!view) return;
        auto& banner = static_cast<AdBannerView&>(*view);
        // A failure leaves hasAd_ alone, so a placeholder granted earlier stays on screen.
        if (banner.adUnitID_.empty()) {
            if (banner.delegate_) {
                banner.delegate_->adViewDidFailToReceiveAd(
                    banner, Error{"platform.ads", 1, "No ad unit identifier is set"});
            }
            return;
        }
        // Set before the delegate is told, so that hasAd() is already true inside its callback.
        banner.hasAd_ = true;
        banner.setNeedsDisplay();
        if (banner.delegate_) banner.delegate_->adViewDidReceiveAd(banner);
    });
}

void AdBannerView::draw(DrawingContext& context, const Rect&) {
    if (!hasAd_) return;
    const Rect box = bounds();
    context.setFillColor(Color::gray(0.2, 0.85));
    context.fillRect(box);
    TextLayout layout{.style = {"Helvetica-Bold", 14}, .alignment = TextAlignment::center};
    drawText(context, "Advertisement", layout, box.insetBy(8, 16), Color::whiteColor());
}

}  // namespace platform

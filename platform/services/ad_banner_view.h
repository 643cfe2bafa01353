#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/map/geometry.h"
#include "platform/ui/view.h"

namespace platform {

class AdBannerView;
class ViewController;

// What the banner tells its owner about each request.
class AdBannerDelegate {
public:
    virtual void adViewDidReceiveAd(AdBannerView& banner) = 0;
    virtual void adViewDidFailToReceiveAd(AdBannerView& banner, const Error& error) = 0;

protected:
    ~AdBannerDelegate() = default;
};

// The device's position as the ad network takes it: degrees, and the accuracy in metres.
struct AdLocation {
    float latitude = 0;
    float longitude = 0;
    float accuracy = 0;
    bool operator==(const AdLocation&) const = default;
};

// One request for an advertisement, with the device's position when it is known.
struct AdRequest {
    std::optional<AdLocation> location;
};

// The advertisement banner. This stand-in reaches no ad network: a request with an ad unit
// identifier is answered with a placeholder, drawn as a plain box, on the next turn of the main
// loop; one without an identifier fails. Main thread only.
class AdBannerView : public View {
public:
    // The full-width portrait banner.
    static constexpr Size kPortraitSize{320, 50};

    explicit AdBannerView(Point origin);

    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string identifier) { adUnitID_ = std::move(identifier); }
    void setDelegate(AdBannerDelegate* delegate) { delegate_ = delegate; }
    void setRootViewController(std::weak_ptr<ViewController> controller) {
        rootViewController_ = std::move(controller);
    }

    void loadRequest(const AdRequest& request);
    bool hasAd() const { return hasAd_; }
    const std::optional<AdRequest>& lastRequest() const { return lastRequest_; }

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    std::string adUnitID_;
    AdBannerDelegate* delegate_ = nullptr;
    std::weak_ptr<ViewController> rootViewController_;
    std::optional<AdRequest> lastRequest_;
    bool hasAd_ = false;
};

}  // namespace platform

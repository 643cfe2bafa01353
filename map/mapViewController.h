#pragma once

#include <memory>
#include <string>

#include "map/ksMapView.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/timer.h"
#include "platform/net/reachability_monitor.h"
#include "platform/services/ad_banner_view.h"
#include "platform/store/managed_object_context.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"

class QUILPlane;

// The program's root screen: the live aircraft map with its top toolbar, the sliding extra
// toolbar, the aircraft count and the advertisement banner. It keeps every aircraft on a hidden
// backing map and feeds the visible map from it. Main thread only; lives for the whole run.
class mapViewController final : public platform::ViewController,
                                public ksMapViewDelegate,
                                public platform::AdBannerDelegate {
public:
    static constexpr const char* kLayoutName = "mapViewController";

    explicit mapViewController(std::string layoutName = kLayoutName);
    ~mapViewController() override;

    // --- Lifecycle ---
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;

    // Applies the display settings; `reposition` also brings the aircraft near the view up to
    // date.
    void updateScreen(bool reposition);

    bool slowDevice() const { return isSlowDevice_; }
    bool isVisible() const { return isVisible_; }

    // --- Outlets, connected by the screen's layout ---
    const std::shared_ptr<ksMapView>& mapView() const { return mapView_; }
    void setMapView(std::shared_ptr<ksMapView> view) { mapView_ = std::move(view); }
    const std::shared_ptr<platform::Toolbar>& topToolbar() const { return topToolbar_; }
    void setTopToolbar(std::shared_ptr<platform::Toolbar> toolbar) {
        topToolbar_ = std::move(toolbar);
    }
    const std::shared_ptr<platform::BarButtonItem>& moreButton() const { return moreButton_; }
    void setMoreButton(std::shared_ptr<platform::BarButtonItem> item) {
        moreButton_ = std::move(item);
    }
    const std::shared_ptr<platform::Label>& countLabel() const { return countLabel_; }
    void setCountLabel(std::shared_ptr<platform::Label> label) { countLabel_ = std::move(label); }
    const std::shared_ptr<platform::Label>& filterLabel() const { return filterLabel_; }
    void setFilterLabel(std::shared_ptr<platform::Label> label) { filterLabel_ = std::move(label); }

    // --- What the set-up makes ---
    const std::shared_ptr<platform::MapView>& backingMapView() const { return backingMapView_; }
    const std::shared_ptr<platform::Toolbar>& extraToolbar() const { return extraToolbar_; }
    const std::shared_ptr<platform::AdBannerView>& adBanner() const { return adBanner_; }
    const std::shared_ptr<platform::ReachabilityMonitor>& reachability() const {
        return reachability_;
    }
    const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
    const std::shared_ptr<platform::Timer>& annotationTimer() const { return annotationTimer_; }

    const std::shared_ptr<platform::ManagedObjectContext>& managedObjectContext() const {
        return managedObjectContext_;
    }
    void setManagedObjectContext(std::shared_ptr<platform::ManagedObjectContext> context) {
        managedObjectContext_ = std::move(context);
    }

    // --- ksMapViewDelegate ---
    bool mapIsMoving() const override { return mapIsMoving_; }
    void regionWillChange(platform::MapView& mapView, bool animated) override;
    void regionDidChange(platform::MapView& mapView, bool animated) override;

    // --- Small handlers ---
    // The long press on the screen takes the banner off it for the rest of the run.
    void longPressHandler();
    void adViewDidReceiveAd(platform::AdBannerView& banner) override;
    void adViewDidFailToReceiveAd(platform::AdBannerView& banner,
                                  const platform::Error& error) override;

private:
    void registerObservers();
    void startHomeRegion();
    void scheduleFastStart();
    void makeExtraToolbar();
    void placeAdBanner();
    void startTimers();
    // The extra toolbar's alarm and map-icon buttons have no action of their own.
    void alertPress() {}
    void chartPress() {}

    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext_;
    std::shared_ptr<platform::ReachabilityMonitor> reachability_;
    std::shared_ptr<platform::BarButtonItem> moreButton_;
    std::shared_ptr<platform::Toolbar> topToolbar_;
    std::shared_ptr<platform::Label> filterLabel_;
    std::shared_ptr<platform::Toolbar> extraToolbar_;
    unsigned lastZoom_ = 0;
    bool isSlowDevice_ = false;
    bool isVisible_ = false;
    std::shared_ptr<platform::AdBannerView> adBanner_;
    platform::AdRequest adRequest_;
    std::shared_ptr<ksMapView> mapView_;
    const std::shared_ptr<platform::MapView> backingMapView_;
    bool mapIsMoving_ = false;
    std::shared_ptr<platform::Timer> timer_;
    std::shared_ptr<platform::Timer> annotationTimer_;
    std::shared_ptr<platform::Label> countLabel_;
    bool observersRegistered_ = false;
};

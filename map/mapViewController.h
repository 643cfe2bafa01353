#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map/ksMapView.h"
#include "map/share_texts.h"
#include "map/user_location_feed.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/timer.h"
#include "platform/graphics/image.h"
#include "platform/location/location_manager.h"
#include "platform/net/reachability_monitor.h"
#include "platform/services/ad_banner_view.h"
#include "platform/store/managed_object_context.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"
#include "screens/Event.h"
#include "screens/FavoritesViewDelegate.h"
#include "traffic/ksLiveDataManager.h"

class PlaneSnapshot;
struct BackingMapUpdate;
class QUILOverlayLine;
class QUILOverlayLineView;
class QUILPlane;
struct MapFeedLimits;
namespace platform {
class DispatchQueue;
}

// The program's root screen: the live aircraft map with its top toolbar, the sliding extra
// toolbar, the aircraft count and the advertisement banner. It keeps every aircraft on a hidden
// backing map and feeds the visible map from it. Main thread only; lives for the whole run.
class mapViewController final : public platform::ViewController,
                                public ksMapViewDelegate,
                                public platform::AdBannerDelegate,
                                public platform::LocationManagerDelegate,
                                public platform::AlertViewDelegate,
                                public platform::ActionSheetDelegate,
                                public FavoritesViewDelegate {
public:
    static constexpr const char* kLayoutName = "mapViewController";
    // The reuse identifier of the aircraft marker views.
    static constexpr const char* kPlanePinID = "PlanePinID";
    using Annotations = std::vector<std::shared_ptr<platform::Annotation>>;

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
    // The location client of the start-up without a home region; none after an unload.
    const std::shared_ptr<platform::LocationManager>& locationManager() const {
        return locationManager_;
    }
    // Keeps the visible map's user-location marker on the device's position while it is shown.
    const UserLocationFeed& userLocationFeed() const { return *userLocationFeed_; }
    const std::shared_ptr<platform::Timer>& annotationTimer() const { return annotationTimer_; }

    const std::shared_ptr<platform::ManagedObjectContext>& managedObjectContext() const {
        return managedObjectContext_;
    }
    void setManagedObjectContext(std::shared_ptr<platform::ManagedObjectContext> context) {
        managedObjectContext_ = std::move(context);
    }

    // --- The selected aircraft (its hex address, and its record) ---
    const std::optional<std::string>& currentADSHEX() const { return currentADSHEX_; }
    void setCurrentADSHEX(std::optional<std::string> adsHex) { currentADSHEX_ = std::move(adsHex); }
    const std::shared_ptr<QUILPlane>& selectedPlane() const { return selectedPlane_; }
    void setSelectedPlane(std::shared_ptr<QUILPlane> plane) { selectedPlane_ = std::move(plane); }

    // --- Data update ---
    // After each parse: makes the backing map hold exactly the aircraft table, takes the
    // aircraft that left it off the visible map, then brings positions, the count label and the
    // selected aircraft up to date. The backing map's new set is worked out on a global queue
    // and handed over on the main queue in one step; an update overtaken by a newer one is
    // dropped.
    void liveDataDidUpdate();
    // Brings the positions of the aircraft in and near the view up to date on the main queue
    // after this call returns, the backing map's in one step; with `all` false the markers on
    // the visible map stay where they stand.
    void updatePlaneLocationsUsingThreadedCoord(bool all);
    // Counts the backing map's aircraft in view and shows "%i of %i visible".
    void updatePlaneCountLabel();
    // Backing-map aircraft in view at the last count.
    int visiblePlaneCount() const { return visiblePlaneCount_; }
    // Takes the aircraft that left the table off the visible map and refills the backing map.
    void purgeOldPlanes();
    // The queue on which the data updates' differences and the position filter are worked out:
    // the global queue unless another is set (a test holds the work there to choose the order
    // in which it finishes).
    void setBackgroundQueue(std::shared_ptr<platform::DispatchQueue> queue) {
        backgroundQueue_ = std::move(queue);
    }

    // --- Feeding and culling the visible map ---
    // The feed step: puts aircraft in view from the backing map on the visible map, all at once
    // when they fit under the limit, else a batch per grid cell away from markers shown already.
    void addAdditionalAnnotations();
    // The visible map's annotations inside the overlap box around the aircraft.
    Annotations annotationsOverAnnotation(const QUILPlane& plane) const;
    // Far out over a crowded rect, thins the visible map's overlapping markers in it out.
    void cullPlanesInMapRect(const platform::MapRect& rect);

    // --- Moving markers ---
    // The move step, every second: while the markers move, the map is still, the screen is
    // shown and at most 100 aircraft (50 on a slow device) were in view at the last count, the
    // aircraft near the view go to their dead-reckoned places now, gliding there over the second
    // on the visible map (at once on a slow device), at once on the backing map.
    void movePlanes();

    // --- Selection ---
    // Selecting an aircraft's marker: its title rebuilds at each data update and once a second
    // later, the data update follows it by its hex address, and its track is asked for while
    // the history track is on. Deselecting undoes it and hides the track.
    void didSelectAnnotationView(platform::MapView& mapView,
                                 platform::AnnotationView& view) override;
    void didDeselectAnnotationView(platform::MapView& mapView,
                                   platform::AnnotationView& view) override;
    // Redraws the markers on the visible map, carries out the pending selection once its
    // aircraft is on the map, and keeps the selected marker on top.
    void didAddAnnotationViews(
        platform::MapView& mapView,
        const std::vector<std::shared_ptr<platform::AnnotationView>>& views) override;
    // The detail button of the selected aircraft's callout: takes the screenshot with the logo
    // strip below it, keeps it and the aircraft, and shows the share sheet.
    void calloutAccessoryControlTapped(platform::MapView& mapView, platform::AnnotationView& view,
                                       platform::View& control) override;

    // --- Sharing ---
    // The screen as it is shown now, callout, toolbars and banner included, at the screen's
    // scale.
    platform::Image screenshot();
    // A share sheet button: the social network, the tweet, the e-mail, the photo album, or
    // Cancel.
    void actionSheet(platform::ActionSheet& actionSheet, int clickedButtonAtIndex) override;
    // The mail program's answer: it cannot tell sent from cancelled, so nothing is shown.
    void mailComposeControllerDidFinish(platform::MailComposer::Result result);
    const std::shared_ptr<QUILPlane>& detailPlane() const { return detailPlane_; }
    const std::optional<platform::Image>& screenshotPassed() const { return screenshotPassed_; }
    void setShareServices(ShareServices services) { shareServices_ = std::move(services); }
    // Centres the visible map on the aircraft with a span of one degree, at once, and makes it
    // the pending selection, which the next added views carry out.
    void selectPlaneObject(std::shared_ptr<QUILPlane> plane);
    const std::shared_ptr<QUILPlane>& selectPlane() const { return selectPlane_; }
    // On "com.quillane.launch.processed": the launch flight's aircraft, when the table still
    // holds it, becomes the pending selection.
    void launchDidProcess();

    // --- The track overlay ---
    // On "com.quillane.pathupdated": replaces the track overlay on the visible map with one made
    // from the track fetcher's lists.
    void flightPathDidUpdate();
    const std::shared_ptr<QUILOverlayLine>& flightPathLine() const { return flightPathLine_; }
    // The renderer the visible map holds for the track overlay, while it holds one.
    std::shared_ptr<QUILOverlayLineView> flightPathLineView() const {
        return flightPathLineView_.lock();
    }

    // --- ksMapViewDelegate ---
    bool mapIsMoving() const override { return mapIsMoving_; }
    void regionWillChange(platform::MapView& mapView, bool animated) override;
    // Updates the zoom scale, the count and the positions off the visible map, then queues the
    // region-change work (bounds and request, markers in view, removal queue, cull).
    void regionDidChange(platform::MapView& mapView, bool animated) override;
    // An aircraft's marker view, reused from the visible map when it has one to spare; none for
    // anything else, which keeps its default look.
    std::shared_ptr<platform::AnnotationView> viewForAnnotation(
        platform::MapView& mapView,
        const std::shared_ptr<platform::Annotation>& annotation) override;
    // A track renderer for the track overlay, none for any other.
    std::shared_ptr<platform::OverlayView> viewForOverlay(
        platform::MapView& mapView, const std::shared_ptr<platform::Overlay>& overlay) override;

    // --- Location start-up ---
    // Each fix, also one that arrives after the updates stopped: centres the map on it with a
    // span of 1.5 degrees, stops the updates and asks for that area 5 s later.
    void locationManagerDidUpdateToLocation(platform::LocationManager& manager,
                                            const platform::Location& newLocation,
                                            const std::optional<platform::Location>&) override;

    // --- The toolbars' buttons ---
    // How long the extra toolbar takes to slide in or out.
    static constexpr double kSlideDuration = 0.75;
    // Presents a new settings screen, cross-dissolving in.
    void settingsPress();
    // Fresh live data: an immediate request for every aircraft on a device that multitasks;
    // elsewhere the live data's timers start again (they are this screen's to start there).
    void refreshPress();
    // By the extra toolbar's tag: 0 (out of sight) slides it in, 1 (shown) slides it out, any
    // other value does nothing.
    void morePress();
    // Slide the extra toolbar to just below the top toolbar, or back above the screen, over
    // kSlideDuration; the more button's picture and the tag change as the slide starts.
    void showSlideView();
    void hideSlideView();
    // Opens the bookmarks screen in a navigation controller, cross-dissolving.
    void favPress();
    // Dismisses the screen shown over the map.
    void closeVC();
    // A chosen bookmark: the map shows its region, fitted to the map's shape.
    void zoomMap(const Event& event) override;

    // --- Bookmark adding ---
    // The naming alert's tag; its answer adds the bookmark.
    static constexpr int kBookmarkAlertTag = 98;
    // Asks for the name of a bookmark of the region in view.
    void addPress();
    // The naming alert's "OK" adds the bookmark under the text typed, an empty one too; any
    // other button or alert does nothing.
    void alertView(platform::AlertView& alertView, int clickedButtonAtIndex) override;
    // Stores a bookmark of the visible region under the name, as it is; nothing without a
    // bookmark store.
    void addEventWithString(const std::string& name);

    // --- The maker's message pages ---
    // Presents the page in the web page screen over the map; while another screen is shown over
    // the map (or the map is not on screen), once the map is shown again.
    void showMessagePage(std::string address);

    // --- Small handlers ---
    // The long press on the screen takes the banner off it for the rest of the run.
    void longPressHandler();
    void adViewDidReceiveAd(platform::AdBannerView& banner) override;
    void adViewDidFailToReceiveAd(platform::AdBannerView& banner,
                                  const platform::Error& error) override;

private:
    void registerObservers();
    // The first region: the home region, or the location service's first fix.
    void startFirstRegion();
    void startHomeRegion();
    void startLocationPath();
    void showEnableLocationServicesAlert();
    // Asks for the visible area 5 s from now.
    void scheduleFastStart();
    void makeExtraToolbar();
    // Slides the extra toolbar's top edge to `top`; the more button shows `image` and the
    // toolbar takes `tag`.
    void slideExtraToolbar(double top, const char* image, int tag);
    // A message page waiting for the map, when there is one and the map can present it now.
    void presentWaitingMessagePage();
    void placeAdBanner();
    void startTimers();
    const MapFeedLimits& feedLimits() const;

    // Work on the backing map's whole set: a data update's table, or the positions near the view
    // alone. Worked out on the background queue from the backing map as it stands when the work
    // starts; when the map has changed by the time it is handed over, it starts again.
    struct BackingWork {
        uint64_t generation = 0;  // the data update's number; 0 for positions alone
        std::shared_ptr<const ksLiveDataManager::PlaneArray> planes;  // the table, for an update
        bool all = true;  // the markers on the visible map move too
    };
    void startBackingWork(BackingWork work);
    void applyBackingWork(const BackingWork& work, std::shared_ptr<const PlaneSnapshot> snapshot,
                          std::shared_ptr<BackingMapUpdate> update);
    // Lets go of what a step is done with on the background queue, not here.
    void releaseInBackground(std::shared_ptr<const void> done);
    void serveSelectedPlane();
    void feedCell(const platform::MapRect& cell, const MapFeedLimits& limits, Annotations& list);
    // Whether the visible map shows a marker inside the overlap box around the aircraft.
    bool overlapsShownMarker(const QUILPlane& plane) const;
    void regionChangeWork();
    void refreshBoundsForCentre();
    void queueOffScreenPlanes(const Annotations& inView);
    // The extra toolbar's alarm and map-icon buttons have no action of their own.
    void alertPress() {}
    void chartPress() {}

    std::shared_ptr<platform::LocationManager> locationManager_;
    const std::shared_ptr<UserLocationFeed> userLocationFeed_ =
        std::make_shared<UserLocationFeed>();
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
    std::shared_ptr<platform::DispatchQueue> backgroundQueue_;
    std::shared_ptr<platform::Timer> timer_;
    std::shared_ptr<platform::Timer> annotationTimer_;
    std::shared_ptr<platform::Label> countLabel_;
    int visiblePlaneCount_ = 0;
    std::optional<std::string> currentADSHEX_;
    std::shared_ptr<QUILPlane> selectedPlane_;
    std::shared_ptr<QUILPlane> selectPlane_;
    std::shared_ptr<QUILOverlayLine> flightPathLine_;
    // The map owns the renderer; the screen only refers to it.
    std::weak_ptr<QUILOverlayLineView> flightPathLineView_;
    // Data updates are numbered as they begin; the number of the latest one applied (or of the
    // latest purge) keeps an older one from being applied over it.
    uint64_t dataGeneration_ = 0;
    uint64_t appliedGeneration_ = 0;
    bool observersRegistered_ = false;
    // Message pages announced while the map could not present them, oldest first.
    std::deque<std::string> waitingMessagePages_;
    // The aircraft and the picture of the latest callout-button tap.
    std::shared_ptr<QUILPlane> detailPlane_;
    std::optional<platform::Image> screenshotPassed_;
    ShareServices shareServices_;
};

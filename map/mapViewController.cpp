#include "map/mapViewController.h"

#include "map/ad_unit.h"
#include "map/ksPlaneAnnotationView.h"
#include "map/map_feed_limits.h"
#include "map/map_notifications.h"
#include "map/slow_devices.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/net/url_resolution.h"
#include "platform/ui/application.h"
#include "platform/ui/detail_disclosure_button.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"
#include "traffic/data_server.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/traffic_notifications.h"

using platform::NotificationCenter;

namespace {

constexpr double kMoveInterval = 1.0;
constexpr platform::Point kBannerOrigin{0, 43};
// Where a marker's callout points, from the marker's top centre.
constexpr platform::Point kCalloutOffset{0, 5};
// Bar style 2: black, translucent.
constexpr auto kExtraToolbarStyle = platform::BarStyle::blackTranslucent;

}  // namespace

mapViewController::mapViewController(std::string layoutName)
    : ViewController(std::move(layoutName)),
      backingMapView_(std::make_shared<platform::MapView>(platform::Rect{})),
      backgroundQueue_(platform::DispatchQueue::global()) {}

mapViewController::~mapViewController() {
    NotificationCenter::defaultCenter().removeObservers(this);
    if (timer_) timer_->invalidate();
    if (annotationTimer_) annotationTimer_->invalidate();
}

void mapViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Slow devices get the smaller limits.
    isSlowDevice_ = isSlowDeviceModel(platform::currentDevice().modelIdentifier);
    if (mapView_) {
        mapView_->setMapType(platform::MapType::standard);
        mapView_->setDelegate(std::static_pointer_cast<mapViewController>(shared_from_this()));
    }
    lastZoom_ = 0;
    // The first region, from the home location or the location service.
    startFirstRegion();
    // Once per screen object, so a reload adds no second set.
    if (!observersRegistered_) {
        registerObservers();
        observersRegistered_ = true;
    }
    makeExtraToolbar();
    mapIsMoving_ = false;
    startTimers();
    placeAdBanner();
}

void mapViewController::registerObservers() {
    auto& center = NotificationCenter::defaultCenter();
    using Delivery = NotificationCenter::Delivery;
    // The became-active handler runs on the posting thread, the main thread.
    center.addObserver(
        platform::kApplicationDidBecomeActiveNotification, nullptr, Delivery::postingThread,
        [this](const platform::Notification&) { updateScreen(true); }, this);
    // A reachability change takes no action: the live data handles its own failures.
    center.addObserver(
        platform::kReachabilityChangedNotification, nullptr, Delivery::postingThread,
        [](const platform::Notification&) {}, this);
    const std::string host = platform::hostOfUrl(dataServerBaseAddress());
    reachability_ = std::make_shared<platform::ReachabilityMonitor>(host);
    reachability_->startNotifier();

    const auto onMain = [&](const char* name, std::function<void()> handler) {
        center.addObserver(
            name, nullptr, Delivery::mainQueue,
            [handler = std::move(handler)](const platform::Notification&) { handler(); }, this);
    };
    // The launch flight is handled by the screen's later pieces; its registration stands here
    // so that each notification reaches the screen once.
    center.addObserver(
        kMessagingNotification, nullptr, Delivery::mainQueue,
        [this](const platform::Notification& notification) {
            if (const auto* address = std::any_cast<std::string>(&notification.userInfo)) {
                showMessagePage(*address);
            } else {
                platform::log("Message page announced without its address; nothing to show");
            }
        },
        this);
    onMain(kSettingsChangeNotification,
           [] { ksLiveDataManager::sharedInstance().updateLiveDataFromServer(); });
    onMain(kLiveDataJsonUpdatedNotification, [this] { liveDataDidUpdate(); });
    onMain(kPathUpdatedNotification, [this] { flightPathDidUpdate(); });
    onMain(kLaunchProcessedNotification, [this] { launchDidProcess(); });
    onMain(kPurgePlanesNotification, [this] { purgeOldPlanes(); });
}

void mapViewController::makeExtraToolbar() {
    platform::Rect frame;
    if (topToolbar_) {
        frame = topToolbar_->frame();
        frame.origin.y = -2 * topToolbar_->frame().size.height;
    }
    extraToolbar_ = std::make_shared<platform::Toolbar>(frame);
    extraToolbar_->setBarStyle(kExtraToolbarStyle);
    using Style = platform::BarButtonItemStyle;
    auto add = std::make_shared<platform::BarButtonItem>(
        platform::BarButtonSystemItem::add, [this](platform::BarButtonItem&) { addPress(); });
    add->setStyle(Style::bordered);
    extraToolbar_->setItems({
        add,
        platform::BarButtonItem::withImageNamed("alarm.png", Style::bordered,
                                                [this](platform::BarButtonItem&) { alertPress(); }),
        platform::BarButtonItem::withImageNamed("mapicon.png", Style::bordered,
                                                [this](platform::BarButtonItem&) { chartPress(); }),
    });
    if (topToolbar_) extraToolbar_->setAutoresizingMask(topToolbar_->autoresizingMask());
    // It waits out of sight above the screen until the more button slides it in.
    view()->addSubview(extraToolbar_);
}

void mapViewController::startTimers() {
    if (timer_) timer_->invalidate();
    timer_ =
        platform::Timer::scheduled(kMoveInterval, true, [this](platform::Timer&) { movePlanes(); });
    if (annotationTimer_) annotationTimer_->invalidate();
    annotationTimer_ = platform::Timer::scheduled(
        feedLimits().feedInterval, true, [this](platform::Timer&) { addAdditionalAnnotations(); });
}

void mapViewController::placeAdBanner() {
    adBanner_ = std::make_shared<platform::AdBannerView>(kBannerOrigin);
    adBanner_->setAdUnitID(adUnitIdentifier());
    adBanner_->setDelegate(this);
    adBanner_->setAutoresizingMask(platform::kFlexibleLeftMargin | platform::kFlexibleWidth |
                                   platform::kFlexibleRightMargin);
    if (mapView_) mapView_->addSubview(adBanner_);
    adBanner_->setRootViewController(weak_from_this());
    adRequest_ = {};
    adBanner_->loadRequest(adRequest_);
}

void mapViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    updateScreen(false);
    presentWaitingMessagePage();
}

void mapViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    isVisible_ = false;
}

void mapViewController::updateScreen(bool reposition) {
    const auto& settings = ksSettingsManager::sharedInstance();
    isVisible_ = true;
    platform::Application::sharedApplication().setIdleTimerDisabled(settings.IdleTimer() == 1);
    if (!mapView_) return;
    switch (settings.MapType()) {
        case 0:
            mapView_->setMapType(platform::MapType::standard);
            break;
        case 1:
            mapView_->setMapType(platform::MapType::satellite);
            break;
        case 2:
            mapView_->setMapType(platform::MapType::hybrid);
            break;
        default:
            break;  // another value leaves the type as it is
    }
    mapView_->setShowsUserLocation(settings.UserLocation() != 0);
    userLocationFeed_->follow(mapView_);
    if (reposition) updatePlaneLocationsUsingThreadedCoord(true);
    // Changed colour and label settings show at once on the markers in view.
    // Each marker view keeps its last drawing, so each is marked, and the map draws them again.
    bool markersInView = false;
    for (const auto& annotation : mapView_->annotationsInMapRect(mapView_->visibleMapRect())) {
        if (!dynamic_cast<QUILPlane*>(annotation.get())) continue;
        markersInView = true;
        if (const auto marker = mapView_->viewForAnnotation(*annotation)) marker->setNeedsDisplay();
    }
    if (markersInView) mapView_->setNeedsDisplay();
}

void mapViewController::viewDidUnload() {
    ViewController::viewDidUnload();
    if (locationManager_) locationManager_->stopUpdatingLocation();
    locationManager_.reset();
    userLocationFeed_->stop();
    if (!mapView_) return;
    Annotations planes;
    for (const auto& annotation : mapView_->annotations()) {
        if (auto* plane = dynamic_cast<QUILPlane*>(annotation.get())) {
            plane->removeUpdate();
            planes.push_back(annotation);
        }
    }
    // The visible map went with the view. Its aircraft leave it as every removal does, marked as
    // off the map, so the next load's map can show them; and the screen lets go of it, so that
    // the feed, data updates and region work, which go on while the screen is covered, touch no
    // detached map.
    mapView_->removeAnnotations(planes);
    mapView_.reset();
}

void mapViewController::longPressHandler() {
    if (adBanner_) adBanner_->removeFromSuperview();
}

void mapViewController::adViewDidReceiveAd(platform::AdBannerView&) {}

void mapViewController::adViewDidFailToReceiveAd(platform::AdBannerView&,
                                                 const platform::Error& error) {
    platform::log(error.localizedDescription);
}

std::shared_ptr<platform::AnnotationView> mapViewController::viewForAnnotation(
    platform::MapView&, const std::shared_ptr<platform::Annotation>& annotation) {
    if (!mapView_ || !std::dynamic_pointer_cast<QUILPlane>(annotation)) return nullptr;
    auto view = std::dynamic_pointer_cast<ksPlaneAnnotationView>(
        mapView_->dequeueReusableAnnotationView(kPlanePinID));
    if (!view) view = std::make_shared<ksPlaneAnnotationView>(annotation, kPlanePinID);
    view->setAnnotation(annotation);
    view->setCanShowCallout(true);
    view->setCalloutOffset(kCalloutOffset);
    // A new button for every answer, for a reused view as well.
    view->setRightCalloutAccessoryView(std::make_shared<platform::DetailDisclosureButton>());
    view->setRootMapView(mapView_);
    return view;
}

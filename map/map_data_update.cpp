// The map screen's data update: after every parse the backing map is made equal to the aircraft
// table, aircraft that left it leave the visible map, the positions near the view are brought up
// to date, the count label is refreshed and the selected aircraft is served.

#include "map/map_data_update.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "settings/ksSettingsManager.h"
#include "map/mapViewController.h"
#include "map/map_feed_geometry.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/localized.h"
#include "traffic/QUILPlane.h"
#include "traffic/ksFlightPathDataManager.h"

using platform::DispatchQueue;

namespace {

// Aircraft whose positions one main-queue task brings up to date, so that a near area holding
// thousands of them neither floods the main queue nor holds it for long.
constexpr size_t kPositionBatch = 256;

// `format` with each "%i" replaced by the next of `values` and "%%" by "%". A translated format
// asking for more values than there are gets the rest left as they stand.
std::string fillIntegers(std::string_view format, std::initializer_list<int> values) {
    std::string text;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'i' && next != values.end()) {
                text += std::to_string(*next++);
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

}  // namespace

PlaneSnapshot::PlaneSnapshot(const ksLiveDataManager::PlaneArray& planes,
                             const Annotations& backingAtStart)
    : annotations_(planes.begin(), planes.end()) {
    members_.reserve(planes.size());
    for (const auto& plane : planes)
        members_.insert(plane.get());
    vanishedFromBacking_ = vanishedPlanes(backingAtStart);
    std::unordered_set<const platform::Annotation*> held;
    held.reserve(backingAtStart.size());
    for (const auto& annotation : backingAtStart)
        held.insert(annotation.get());
    for (const auto& annotation : annotations_) {
        if (!held.contains(annotation.get())) newToBacking_.push_back(annotation);
    }
}

PlaneSnapshot::Annotations PlaneSnapshot::vanishedPlanes(const Annotations& annotations) const {
    Annotations vanished;
    for (const auto& annotation : annotations) {
        if (!contains(annotation.get()) && dynamic_cast<const QUILPlane*>(annotation.get())) {
            vanished.push_back(annotation);
        }
    }
    return vanished;
}

void moveToCurrentPosition(QUILPlane& plane) {
    const bool deadReckon = ksSettingsManager::sharedInstance().MoveShips() == 1;
    plane.updateLocation(deadReckon ? plane.estimateCoord() : plane.actualCoord());
}

void mapViewController::liveDataDidUpdate() {
    auto planes = ksLiveDataManager::sharedInstance().getPlaneArray();
    const DataUpdate update{.generation = ++dataGeneration_, .appliedAtStart = appliedGeneration_};
    auto screen = weak_from_this();
    DispatchQueue::global()->async(
        [screen, update, planes = std::move(planes), backing = backingMapView_->annotations()] {
            auto snapshot = std::make_shared<const PlaneSnapshot>(planes, backing);
            DispatchQueue::main()->async([screen, update, snapshot] {
                if (const auto alive = screen.lock()) {
                    static_cast<mapViewController&>(*alive).applyDataUpdate(update, *snapshot);
                }
            });
        });
}

void mapViewController::applyDataUpdate(const DataUpdate& update, const PlaneSnapshot& snapshot) {
    // Two updates can overlap. One that a newer update (or a purge) has overtaken is dropped, so
    // it cannot bring back aircraft that have gone; and when another was applied after this one
    // began, the backing map is compared as it stands now, not as it stood at the start.
    if (update.generation <= appliedGeneration_) return;
    const bool backingAsAtStart = update.appliedAtStart == appliedGeneration_;
    appliedGeneration_ = update.generation;

    if (backingAsAtStart) {
        backingMapView_->removeAnnotations(snapshot.vanishedFromBacking());
        backingMapView_->addAnnotations(snapshot.newToBacking());
    } else {
        backingMapView_->removeAnnotations(snapshot.vanishedPlanes(backingMapView_->annotations()));
        // The map passes over the records it holds already, so this adds the new ones.
        backingMapView_->addAnnotations(snapshot.annotations());
    }
    if (mapView_) mapView_->removeAnnotations(snapshot.vanishedPlanes(mapView_->annotations()));
    updatePlaneLocationsUsingThreadedCoord(true);
    updatePlaneCountLabel();
    serveSelectedPlane();
}

void mapViewController::updatePlaneLocationsUsingThreadedCoord(bool all) {
    if (!mapView_) return;
    const platform::MapRect near = nearArea(*mapView_);
    DispatchQueue::global()->async([near, all, candidates = backingMapView_->annotations()] {
        std::vector<std::shared_ptr<QUILPlane>> batch;
        const auto hand = [&] {
            DispatchQueue::main()->async([all, batch = std::move(batch)] {
                for (const auto& plane : batch) {
                    // With `all` false the markers on the visible map stay where they stand.
                    if (plane->addedAsAnnotation() && !all) continue;
                    moveToCurrentPosition(*plane);
                }
            });
            batch.clear();
        };
        for (const auto& annotation : candidates) {
            auto plane = std::dynamic_pointer_cast<QUILPlane>(annotation);
            if (!plane || !near.contains(plane->mapPoint())) continue;
            batch.push_back(std::move(plane));
            if (batch.size() == kPositionBatch) hand();
        }
        if (!batch.empty()) hand();
    });
}

void mapViewController::updatePlaneCountLabel() {
    if (!mapView_) return;
    const auto inView = backingMapView_->annotationsInMapRect(mapView_->visibleMapRect());
    visiblePlaneCount_ = static_cast<int>(inView.size());
    const int total = static_cast<int>(backingMapView_->annotations().size());
    if (countLabel_) {
        countLabel_->setText(
            fillIntegers(platform::localized("%i of %i visible"), {visiblePlaneCount_, total}));
    }
}

void mapViewController::serveSelectedPlane() {
    if (!currentADSHEX_) return;
    const auto& settings = ksSettingsManager::sharedInstance();
    if (settings.HistLine() == 1) {
        ksFlightPathDataManager::sharedInstance().getPathFromServer(*currentADSHEX_);
    }
    if (settings.FollowPlane() != 1 || !mapView_) return;
    const auto plane = ksLiveDataManager::sharedInstance().getPlaneObject(*currentADSHEX_);
    if (!plane) return;
    // A report without a usable position gives nothing to follow.
    const platform::Coordinate at = plane->threadedCoordinate();
    if (at.isValid()) mapView_->setCenterCoordinate(at, false);
}

void mapViewController::purgeOldPlanes() {
    const PlaneSnapshot snapshot(ksLiveDataManager::sharedInstance().getPlaneArray());
    // Data updates begun before the purge hold an older table; they must not undo it.
    appliedGeneration_ = ++dataGeneration_;
    if (mapView_) mapView_->removeAnnotations(snapshot.vanishedPlanes(mapView_->annotations()));
    const auto everything = backingMapView_->annotations();
    backingMapView_->removeAnnotations(everything);
    backingMapView_->addAnnotations(snapshot.annotations());
}

// The map screen's data update: after every parse the backing map is made equal to the aircraft
// table, aircraft that left it leave the visible map, the positions near the view are brought up
// to date, the count label is refreshed and the selected aircraft is served.

#include "map/map_data_update.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "map/backing_map_update.h"
#include "map/mapViewController.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/localized.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"
#include "traffic/ksFlightPathDataManager.h"

using platform::DispatchQueue;

namespace {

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

PlaneSnapshot::PlaneSnapshot(const ksLiveDataManager::PlaneArray& planes)
    : annotations_(planes.begin(), planes.end()) {
    sorted_.reserve(planes.size());
    for (const auto& plane : planes)
        sorted_.push_back(plane.get());
    std::sort(sorted_.begin(), sorted_.end());
}

bool PlaneSnapshot::contains(const platform::Annotation* annotation) const {
    return std::binary_search(sorted_.begin(), sorted_.end(), annotation);
}

platform::AnnotationList PlaneSnapshot::vanishedPlanes(
    const platform::AnnotationList& annotations) const {
    platform::AnnotationList vanished;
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
    startBackingWork({.generation = ++dataGeneration_,
                      .planes = std::make_shared<const ksLiveDataManager::PlaneArray>(
                          ksLiveDataManager::sharedInstance().getPlaneArray()),
                      .all = true});
}

void mapViewController::updatePlaneLocationsUsingThreadedCoord(bool all) {
    if (mapView_) startBackingWork({.generation = 0, .planes = nullptr, .all = all});
}

void mapViewController::startBackingWork(BackingWork work) {
    // What the work needs of the main thread is taken now; the rest happens on the background
    // queue, where the backing map's new set, tens of thousands of records, is made.
    auto base = backingMapView_->annotationList();
    const NearAreaPositions positions =
        mapView_ ? NearAreaPositions::of(*mapView_) : NearAreaPositions();
    backgroundQueue_->async([screen = weak_from_this(), work = std::move(work),
                             base = std::move(base), positions] {
        std::shared_ptr<const PlaneSnapshot> snapshot;
        if (work.planes) snapshot = std::make_shared<const PlaneSnapshot>(*work.planes);
        const platform::AnnotationList& members = snapshot ? snapshot->annotations() : *base;
        auto update = std::make_shared<BackingMapUpdate>(base, members, positions);
        DispatchQueue::main()->async([screen, work, snapshot, update] {
            if (const auto alive = screen.lock()) {
                static_cast<mapViewController&>(*alive).applyBackingWork(work, snapshot, update);
            }
        });
    });
}

void mapViewController::applyBackingWork(const BackingWork& work,
                                         std::shared_ptr<const PlaneSnapshot> snapshot,
                                         std::shared_ptr<BackingMapUpdate> update) {
    // Two updates can overlap. One that a newer update (or a purge) has overtaken is dropped, so
    // it cannot bring back aircraft that have gone.
    const bool overtaken = work.generation != 0 && work.generation <= appliedGeneration_;
    if (overtaken || !backingMapView_->replaceAnnotations(update->replacement)) {
        // The backing map changed while this was worked out: again, from the map as it is now.
        if (!overtaken) startBackingWork(work);
        releaseInBackground(std::move(update));
        return;
    }
    if (work.generation != 0) appliedGeneration_ = work.generation;
    // The visible map is compared as it stands now: an aircraft fed since the update began
    // leaves with the others.
    if (snapshot && mapView_) {
        mapView_->removeAnnotations(snapshot->vanishedPlanes(mapView_->annotations()));
    }
    // The backing map has the new places already; only the markers on the visible map move.
    for (const auto& [plane, to] : update->nearby) {
        if (!plane->addedAsAnnotation()) {
            plane->updateLocationUnseen(to);
        } else if (work.all) {
            plane->updateLocation(to);
        }
    }
    if (snapshot) {
        updatePlaneCountLabel();
        serveSelectedPlane();
    }
    // The backing map's former set and the snapshot hold tens of thousands of references.
    releaseInBackground(std::move(update));
    releaseInBackground(std::move(snapshot));
}

void mapViewController::releaseInBackground(std::shared_ptr<const void> done) {
    if (done) backgroundQueue_->async([done = std::move(done)] {});
}

void mapViewController::updatePlaneCountLabel() {
    if (!mapView_) return;
    visiblePlaneCount_ =
        static_cast<int>(backingMapView_->countAnnotationsInMapRect(mapView_->visibleMapRect()));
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

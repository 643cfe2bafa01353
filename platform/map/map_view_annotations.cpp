/*
 * Keeps the map's annotations in two holders that must agree: an ordered list, and an index that
 * answers by place and knows which annotations are on the map. A single change goes to the index
 * first, and its answer decides whether the list and the observers follow. Writes to the list go
 * through changeAnnotations, which leaves alone any list a reader still holds. A whole new set is
 * prepared in an AnnotationReplacement and swapped in, provided the map still has the list it was
 * built from. Views are not touched here: a change asks for a layout, which brings them up to
 * date.
 */
#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "platform/map/map_view.h"
#include "platform/map/user_location.h"
#include "platform/ui/view_animation.h"

// The map view's annotations: the set in order, the spatial index beside it, the whole set
// replaced at once, and the user's location coming and going.

namespace platform {
namespace {

MapPoint mapPointOf(const Annotation& annotation) {
    return mapPointForCoordinate(annotation.coordinate());
}

}  // namespace

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation) {
    addAnnotations({std::move(annotation)});
}

// The map observes just those annotations that putOnMap accepts, so one refused by the index does
// not gain a second observation that a single removal would leave behind.
void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    bool added = false;
    for (const auto& annotation : annotations) {
        if (!annotation || annotation == userLocation_ || !putOnMap(annotation)) continue;
        annotation->addObserver(this);
        added = true;
    }
    if (added) setAnnotationViewsNeedLayout();
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
    removeAnnotations({annotation});
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    // The selected annotation's callout closes as it leaves; its view is still known here.
    if (selected_ && std::ranges::find(annotations, selected_) != annotations.end()) {
        deselectAnnotation(selected_, false);
    }
    // Gathers what really left the index, so that the list is swept once however many annotations
    // go. With nothing removed the list is not opened for change, which could have copied it.
    std::unordered_set<const Annotation*> removed;
    for (const auto& annotation : annotations) {
        if (!annotation || annotation == userLocation_ || !index_.remove(annotation.get())) {
            continue;
        }
        annotation->removeObserver(this);
        stopGlide(*annotation);
        removed.insert(annotation.get());
    }
    if (removed.empty()) return;
    std::erase_if(changeAnnotations(),
                  [&](const auto& annotation) { return removed.contains(annotation.get()); });
    setAnnotationViewsNeedLayout();
}

// The index holds the annotations' own points, so one that is gliding is found where it is going,
// not where it is shown.
std::vector<std::shared_ptr<Annotation>> MapView::annotationsInMapRect(const MapRect& rect) const {
    return index_.annotationsInRect(rect);
}

std::vector<Annotation*> MapView::annotationPointersInMapRect(const MapRect& rect) const {
    return index_.pointersInRect(rect);
}

size_t MapView::countAnnotationsInMapRect(const MapRect& rect) const {
    return index_.countInRect(rect);
}

void MapView::visitAnnotationsInMapRect(const MapRect& rect,
                                        const std::function<bool(Annotation&)>& visit) const {
    index_.visitInRect(rect, visit);
}

// Hands out the list without copying it. The deleter holds the list's owner, so the list outlives
// the map's move to another one, and letting go only lowers the reader count.
std::shared_ptr<const AnnotationList> MapView::annotationList() const {
    annotations_->readers.fetch_add(1, std::memory_order_relaxed);
    // A reader lets go with a release, which the map's next change acquires: what the reader
    // read comes before that change.
    return std::shared_ptr<const AnnotationList>(
        &annotations_->list, [held = annotations_](const AnnotationList*) {
            held->readers.fetch_sub(1, std::memory_order_release);
        });
}

// Copies the list before a change if a reader holds it. With one reader on a list of three, an
// addition makes a new list of four and the reader still sees three. Use the returned reference at
// once: after a later annotationList() it could write to a list being read.
AnnotationList& MapView::changeAnnotations() {
    if (annotations_->readers.load(std::memory_order_acquire) > 0) {
        annotations_ = std::make_shared<HeldAnnotationList>(annotations_->list);
    }
    return annotations_->list;
}

// The index goes first because it can refuse the annotation; the list is then left as it was.
// Observing is left to the caller, as the user's location goes on the map without it.
bool MapView::putOnMap(const std::shared_ptr<Annotation>& annotation) {
    if (!index_.insert(annotation, mapPointOf(*annotation))) return false;
    changeAnnotations().push_back(annotation);
    return true;
}

namespace {

// The annotations' addresses in order, to tell by a binary search whether one is among them.
std::vector<const Annotation*> sortedAddresses(const AnnotationList& annotations) {
    std::vector<const Annotation*> sorted;
    sorted.reserve(annotations.size());
    for (const auto& annotation : annotations)
        sorted.push_back(annotation.get());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool among(const std::vector<const Annotation*>& sorted, const Annotation* annotation) {
    return std::binary_search(sorted.begin(), sorted.end(), annotation);
}

// The set's annotations at their first points in `placed`, in the set's order: the index answers
// in the order it is given, which is to be the map's.
std::vector<AnnotationIndex::Placed> inSetOrder(
    const AnnotationList& set, const std::vector<AnnotationIndex::Placed>& placed) {
    std::vector<std::pair<const Annotation*, MapPoint>> points;
    points.reserve(placed.size());
    for (const auto& one : placed)
        points.emplace_back(one.annotation.get(), one.point);
    // Stable, so the points of a repeated annotation stay in the order given. A at p1, B at p2 and
    // A at p3 put A's p1 before its p3, and the search below finds p1.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AnnotationIndex::Placed> ordered;
    ordered.reserve(set.size());
    for (const auto& annotation : set) {
        const auto at = std::lower_bound(
            points.begin(), points.end(), annotation.get(),
            [](const auto& one, const Annotation* address) { return one.first < address; });
        // Read without a check for the end: the set must hold only annotations that are in
        // `placed`, as the one built by AnnotationReplacement does.
        ordered.push_back({annotation, at->second});
    }
    return ordered;
}

}  // namespace

// Sorts the new set against the base without touching the map. Annotations that stay keep the
// base's order, and new ones follow in the order given. A base of A, B, C with C, D, A placed
// gives A, C, D, with B leaving and D joining. Null annotations are dropped.
AnnotationReplacement::AnnotationReplacement(std::shared_ptr<const AnnotationList> base,
                                             std::vector<AnnotationIndex::Placed> placed)
    : base_(std::move(base)), annotations_(std::make_shared<HeldAnnotationList>()) {
    AnnotationList next;
    next.reserve(placed.size());
    for (const auto& one : placed) {
        if (one.annotation) next.push_back(one.annotation);
    }
    const auto inBase = sortedAddresses(*base_);
    auto inNext = sortedAddresses(next);
    if (std::adjacent_find(inNext.begin(), inNext.end()) != inNext.end()) {
        // A repeated annotation counts once, at its first place.
        std::unordered_set<const Annotation*> seen;
        std::erase_if(
            next, [&](const auto& annotation) { return !seen.insert(annotation.get()).second; });
        inNext.erase(std::unique(inNext.begin(), inNext.end()), inNext.end());
    }
    AnnotationList& set = annotations_->list;
    set.reserve(next.size());
    for (const auto& held : *base_) {
        if (among(inNext, held.get())) {
            set.push_back(held);
        } else {
            leaving_.push_back(held);
        }
    }
    for (auto& annotation : next) {
        if (among(inBase, annotation.get())) continue;
        joining_.push_back(annotation);
        set.push_back(std::move(annotation));
    }
    index_ = AnnotationIndex(inSetOrder(set, placed));
}

bool MapView::replaceAnnotations(AnnotationReplacement& replacement) {
    // The lists are compared by address, not by content. While the replacement holds a base taken
    // from annotationList(), it counts as a reader, so any change to the map's list moves it to a
    // new address and the replacement is refused.
    if (replacement.base_.get() != &annotations_->list) return false;
    // As in removeAnnotations: the selected annotation's callout closes as it leaves.
    if (selected_ &&
        std::ranges::find(replacement.leaving_, selected_) != replacement.leaving_.end()) {
        deselectAnnotation(selected_, false);
    }
    // Asked before the swap, since the answer comes from the index that is about to be exchanged.
    const bool userLocationShown = isUserLocationOnMap();
    std::swap(annotations_, replacement.annotations_);
    std::swap(index_, replacement.index_);
    for (const auto& annotation : replacement.leaving_) {
        if (annotation == userLocation_) continue;
        annotation->removeObserver(this);
        stopGlide(*annotation);
    }
    for (const auto& annotation : replacement.joining_) {
        if (annotation != userLocation_) annotation->addObserver(this);
    }
    // A set built without the user's location would take it off the map, so it is put back at the
    // list's end.
    if (userLocationShown && !isUserLocationOnMap()) putOnMap(userLocation_);
    // The old list is no longer held for reading, and a second call with this replacement is
    // refused, as its base is now null.
    replacement.base_.reset();
    setAnnotationViewsNeedLayout();
    return true;
}

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    updateUserLocationPresence();
}

bool MapView::isUserLocationOnMap() const {
    return index_.contains(userLocation_.get());
}

// Puts the user's location on the map while it is both asked for and known, and takes it off
// otherwise. Calling it again with nothing changed does nothing.
void MapView::updateUserLocationPresence() {
    const bool wanted = showsUserLocation_ && userLocation_->hasLocation();
    if (wanted == isUserLocationOnMap()) return;
    if (wanted) {
        putOnMap(userLocation_);
    } else {
        index_.remove(userLocation_.get());
        std::erase(changeAnnotations(), userLocation_);
    }
    setNeedsLayout();
}

void MapView::annotationCoordinateDidChange(Annotation& annotation) {
    if (&annotation == userLocation_.get()) {
        // Presence comes first: the first known location puts the annotation on the map, and a
        // lost one takes it off, leaving nothing to move.
        updateUserLocationPresence();
        if (isUserLocationOnMap()) index_.move(userLocation_.get(), mapPointOf(annotation));
        setNeedsLayout();
        return;
    }
    // An annotation that is not on the map is ignored. For one that is, the index supplies the
    // shared pointer that a glide is started with, where the caller gives only a reference.
    const auto held = index_.find(&annotation);
    if (!held) return;
    // From where it is shown, which is where it stood unless it is gliding already.
    const MapPoint from = shownMapPoint(annotation);
    const MapPoint to = mapPointOf(annotation);
    index_.move(&annotation, to);
    const ViewAnimation* animation = ViewAnimation::current();
    // A glide needs an animation under way, a window to be seen in and a real change of place.
    // Otherwise a glide still running to the old point is stopped.
    if (animation && window() && from != to) {
        startGlide(*animation, held->annotation, from, to);
    } else {
        stopGlide(annotation);
    }
    setAnnotationViewsNeedLayout();
}

void MapView::annotationTitlesDidChange(Annotation& annotation) {
    // Only an open callout shows the titles, so a change matters just for the selected annotation
    // while its callout is up.
    if (&annotation != selected_.get() || !callout_->superview()) return;
    if (const auto view = viewForAnnotation(annotation)) showCallout(*view);
}

}  // namespace platform

#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/map/annotation.h"
#include "traffic/ksLiveDataManager.h"

class QUILPlane;

// The aircraft table as one data update found it, prepared for comparing the maps with it: the
// records as annotations, a set of them by identity, and the differences from the backing map as
// it stood when the update began. Built on any thread, then read-only.
class PlaneSnapshot {
public:
    using Annotations = std::vector<std::shared_ptr<platform::Annotation>>;

    explicit PlaneSnapshot(const ksLiveDataManager::PlaneArray& planes,
                           const Annotations& backingAtStart = {});

    // The backing map's aircraft at the start that the table no longer holds, and the table's
    // records that it did not hold.
    const Annotations& vanishedFromBacking() const { return vanishedFromBacking_; }
    const Annotations& newToBacking() const { return newToBacking_; }

    const Annotations& annotations() const { return annotations_; }
    bool contains(const platform::Annotation* annotation) const {
        return members_.contains(annotation);
    }

    // The aircraft records among `annotations` that the table no longer holds; other kinds of
    // annotation (the user's location) are left out.
    Annotations vanishedPlanes(const Annotations& annotations) const;

private:
    Annotations annotations_;
    std::unordered_set<const platform::Annotation*> members_;
    Annotations vanishedFromBacking_;
    Annotations newToBacking_;
};

// Moves the aircraft's marker to where the aircraft should be now: dead-reckoned while the
// "move ships" setting is 1, else its last known position. Main thread.
void moveToCurrentPosition(QUILPlane& plane);

#pragma once

#include <memory>
#include <vector>

#include "platform/map/annotation.h"
#include "platform/map/map_view.h"
#include "traffic/ksLiveDataManager.h"

class QUILPlane;

// The aircraft table as one data update found it, with the records' addresses in order, to tell
// at once whether an annotation is among them. Built on any thread, then read-only.
class PlaneSnapshot {
public:
    explicit PlaneSnapshot(const ksLiveDataManager::PlaneArray& planes);

    // The records as annotations.
    const platform::AnnotationList& annotations() const { return annotations_; }
    bool contains(const platform::Annotation* annotation) const;

    // The aircraft records among `annotations` that the table no longer holds; other kinds of
    // annotation (the user's location) are left out.
    platform::AnnotationList vanishedPlanes(const platform::AnnotationList& annotations) const;

private:
    platform::AnnotationList annotations_;
    std::vector<const platform::Annotation*> sorted_;
};

// Moves the aircraft's marker to where the aircraft should be now: dead-reckoned while the
// "move ships" setting is 1, else its last known position. Main thread.
void moveToCurrentPosition(QUILPlane& plane);

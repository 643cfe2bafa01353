/*
 * Turns drags and pinches into new framings and reports them as one region change. The recognizers
 * call panned() and pinched(), which work out a framing and hand it to followGesture() to be
 * limited, compared and stored. Both gestures may run at once, so a shared count holds the change
 * open until the last one finishes. Each gesture that begins must therefore also end or be
 * cancelled.
 */
#include "platform/map/map_view.h"
#include "platform/ui/pan_gesture_recognizer.h"
#include "platform/ui/pinch_gesture_recognizer.h"
#include "platform/ui/tap_gesture_recognizer.h"

// Dragging and pinching the map, and the pairing of the region changes they make.

namespace platform {
namespace {

using State = GestureRecognizer::State;

}  // namespace

void MapView::attachGestures() {
    addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& pan) { panned(static_cast<PanGestureRecognizer&>(pan)); }));
    addGestureRecognizer(std::make_shared<PinchGestureRecognizer>([this](GestureRecognizer& pinch) {
        pinched(static_cast<PinchGestureRecognizer&>(pinch));
    }));
    addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& tap) { tapped(tap); }));
}

void MapView::panned(PanGestureRecognizer& pan) {
    const State state = pan.state();
    if (state == State::began) gestureBegan();
    if (state == State::began || state == State::changed || state == State::ended) {
        followGesture(framing_.panned(pan.translation()));
        // Zeroed after each step, so the next translation holds only the new movement and is not
        // added to framing_ twice.
        pan.setTranslation({});
    }
    // Comes after the last movement has been followed, so the closing report finds the final
    // framing.
    if (state == State::ended || state == State::cancelled) gestureEnded();
}

void MapView::pinched(PinchGestureRecognizer& pinch) {
    const State state = pinch.state();
    if (state == State::began) {
        gestureBegan();
        pinchScale_ = pinch.scale();
    }
    if (state == State::changed) {
        // Step by step, so that a change made in code between steps is built on, not undone.
        const Point anchor = localPoint(pinch.locationInView(this));
        // The scale is measured from the gesture's start, so the step is a ratio: going from 1.5
        // to 1.8 zooms by 1.2.
        followGesture(framing_.zoomed(pinch.scale() / pinchScale_, anchor, bounds().size));
        pinchScale_ = pinch.scale();
    }
    if (state == State::ended || state == State::cancelled) gestureEnded();
}

void MapView::gestureBegan() {
    ++gesturesInProgress_;
    openGestureChange();
}

void MapView::gestureEnded() {
    // With a drag and a pinch under way the count is 2; the first to end leaves 1 and the change
    // stays open. The test for zero keeps an end without a beginning from taking the count below
    // it.
    if (gesturesInProgress_ > 0 && --gesturesInProgress_ == 0) closeGestureChange();
}

void MapView::followGesture(const MapFraming& framing) {
    const MapFraming next = framing.normalized(framingSize());
    if (next == framing_) return;
    // Does nothing while the change is open; if it was closed in mid-gesture, this opens a new one
    // before framing_ moves.
    openGestureChange();
    framing_ = next;
    setAnnotationViewsNeedLayout();
}

void MapView::openGestureChange() {
    if (gestureChangeOpen_) return;
    // Set before the report goes out, so a call that comes back here from it does not report
    // twice.
    gestureChangeOpen_ = true;
    tellRegionWillChange(false);
}

void MapView::closeGestureChange() {
    if (!gestureChangeOpen_) return;
    gestureChangeOpen_ = false;
    tellRegionDidChange(false);
}

}  // namespace platform

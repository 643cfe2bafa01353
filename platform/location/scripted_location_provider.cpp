/*
 * Acts as a location service for tests, recording what a start asked for and passing on fixes only
 * when told to.
 */
#include "platform/location/scripted_location_provider.h"

#include "platform/foundation/dispatch.h"

namespace platform {

void ScriptedLocationProvider::startUpdates(double desiredAccuracy, FixHandler deliver) {
    // Counts only starts from the stopped state.
    if (!running_) ++startCount_;
    running_ = true;
    desiredAccuracy_ = desiredAccuracy;
    deliver_ = std::move(deliver);
}

void ScriptedLocationProvider::deliver(const Location& fix) {
    if (running_ && deliver_) deliver_(fix);
}

void ScriptedLocationProvider::deliverAfter(double seconds, const Location& fix) {
    // Whether updates are running is checked when the time comes, not now.
    DispatchQueue::main()->after(seconds, [weak = weak_from_this(), fix] {
        if (const auto self = weak.lock()) self->deliver(fix);
    });
}

}  // namespace platform

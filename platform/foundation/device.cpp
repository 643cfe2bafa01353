/*
 * Answers which device the program runs on: currentDevice() returns the override held under a
 * mutex, or else asks uname() afresh on each call.
 */
#include "platform/foundation/device.h"

#include <sys/utsname.h>

#include <mutex>

namespace platform {
namespace {

struct DeviceState {
    std::mutex mutex;
    std::optional<DeviceFacts> override;
};

DeviceState& deviceState() {
    static DeviceState state;
    return state;
}

}  // namespace

DeviceFacts DeviceFacts::ofThisMachine() {
    DeviceFacts facts;
    utsname names{};
    if (uname(&names) == 0) {
        facts.modelIdentifier = names.machine;
        // The screen scale and multitasking flag keep their defaults, 1.0 and true, since uname()
        // reports neither.
        facts.systemName = names.sysname;
        facts.systemVersion = names.release;
    } else {
        facts.modelIdentifier = "unknown";
        facts.systemName = "Linux";
    }
    return facts;
}

DeviceFacts currentDevice() {
    auto& state = deviceState();
    {
        std::lock_guard lock(state.mutex);
        // The facts are copied out while the lock is held, so a concurrent overrideDevice() cannot
        // change them midway.
        if (state.override) return *state.override;
    }
    return DeviceFacts::ofThisMachine();
}

void overrideDevice(std::optional<DeviceFacts> facts) {
    auto& state = deviceState();
    std::lock_guard lock(state.mutex);
    state.override = std::move(facts);
}

}  // namespace platform

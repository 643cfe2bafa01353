/*
 * Keeps the process clock as one atomic pointer that starts at the real clock, so setClock() can
 * run while other threads call clock().
 */
#include "platform/foundation/clock.h"

#include <chrono>

namespace platform {
namespace {

RealClock realClock;
std::atomic<Clock*> installed{&realClock};

}  // namespace

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock& clock() {
    return *installed.load();
}

void setClock(Clock* replacement) {
    installed.store(replacement ? replacement : &realClock);
}

}  // namespace platform

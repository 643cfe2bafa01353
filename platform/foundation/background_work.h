#pragma once

#include <cstdint>

namespace platform {

// Counts work that runs off the main thread (tasks on serial queues and the global pool, and
// transfers in flight) so that draining the main loop can wait until everything queued has
// finished and handed its results back.
class BackgroundWork {
public:
    static void begin();
    static void end();
    static int64_t outstanding();
};

}  // namespace platform

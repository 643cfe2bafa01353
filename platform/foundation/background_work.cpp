#include "platform/foundation/background_work.h"

#include <atomic>

#include "platform/foundation/run_loop.h"

namespace platform {
namespace {

std::atomic<int64_t> count{0};

}  // namespace

void BackgroundWork::begin() {
    count.fetch_add(1);
}

void BackgroundWork::end() {
    // Only the end of the last piece of work changes what a waiting loop decides.
    if (count.fetch_sub(1) == 1) RunLoop::main().wake();
}

int64_t BackgroundWork::outstanding() {
    return count.load();
}

}  // namespace platform

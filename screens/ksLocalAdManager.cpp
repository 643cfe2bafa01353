/*
 * Turns a stored activation count into advertisement numbers: getAdNumber judges the current
 * count, then increment advances and saves it.
 */
#include "screens/ksLocalAdManager.h"

#include <algorithm>

#include "platform/foundation/user_defaults.h"

namespace {

constexpr int64_t kEveryFifth = 5;

}  // namespace

ksLocalAdManager& ksLocalAdManager::sharedInstance() {
    static auto* const manager = new ksLocalAdManager(platform::UserDefaults::standard());
    return *manager;
}

ksLocalAdManager::ksLocalAdManager(platform::UserDefaults& defaults)
    : defaults_(defaults),
      openCount_(defaults.hasKey(kOpenCountKey) ? defaults.integerForKey(kOpenCountKey) : 1) {}

int ksLocalAdManager::getAdNumber() {
    const int64_t count = std::max<int64_t>(openCount_, 0);
    // At 36 the count restarts at 1 and increment stores 2, so 35, giving 7, is the last multiple
    // of five used.
    if (count >= kCountLimit) {
        openCount_ = 1;
        increment();
        return 0;
    }
    openCount_ = count;
    increment();
    // Count 10 gives 2; 12 and 0 both give 0.
    return count % kEveryFifth == 0 ? static_cast<int>(count / kEveryFifth) : 0;
}

void ksLocalAdManager::increment() {
    const int64_t next = openCount_ + 1;
    defaults_.setInteger(kOpenCountKey, next);
    openCount_ = next;
    defaults_.synchronize();
}

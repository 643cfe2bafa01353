#include "screens/ksLocalAdManager.h"

ksLocalAdManager& ksLocalAdManager::sharedInstance() {
    static auto* const manager = new ksLocalAdManager();
    return *manager;
}

/*
 * Creates the one application object on first use and posts memory warnings to the default
 * notification center, passing itself along.
 */
#include "platform/ui/application.h"

#include "platform/foundation/notification_center.h"

namespace platform {

Application& Application::sharedApplication() {
    static Application application;
    return application;
}

void Application::simulateMemoryWarning() {
    NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification, this);
}

}  // namespace platform

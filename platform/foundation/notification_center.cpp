/*
 * Keeps a list of registrations under one mutex and calls the matching ones for each posted
 * notification, either at once on the posting thread or through the main run loop. Posting and
 * removal both copy shared tokens out of the list under mutex_ and work on the copies after
 * unlocking, so a handler can add, remove or post without blocking on the list. Each registration
 * also has its own lock and active flag, which decide whether a delivery that was already
 * collected or queued still reaches the handler.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"

namespace platform {

class NotificationCenter::Observer {
public:
    Observer(std::string name, const void* object, Delivery delivery, Handler handler,
             const void* owner)
        : name_(std::move(name)),
          object_(object),
          delivery_(delivery),
          owner_(owner),
          handler_(std::move(handler)) {}

    bool matches(const Notification& notification) const {
        return notification.name == name_ && (!object_ || object_ == notification.object);
    }

    void deliver(const Notification& notification) {
        // Held for the whole handler call, which is what makes deactivate() wait. It is recursive
        // so that a handler can remove its own observer, or post something that reaches this
        // observer again, on the same thread.
        std::lock_guard lock(callMutex_);
        if (active_) handler_(notification);
    }

    // Waits for a call in progress on another thread; a call from the handler itself proceeds.
    void deactivate() {
        std::lock_guard lock(callMutex_);
        active_ = false;
    }

    const std::string& name() const { return name_; }
    const void* owner() const { return owner_; }
    Delivery delivery() const { return delivery_; }

private:
    const std::string name_;
    const void* const object_;
    const Delivery delivery_;
    const void* const owner_;
    const Handler handler_;
    std::recursive_mutex callMutex_;
    bool active_ = true;  // guarded by callMutex_
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* const center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* object,
                                                          Delivery delivery, Handler handler,
                                                          const void* owner) {
    auto token =
        std::make_shared<Observer>(std::move(name), object, delivery, std::move(handler), owner);
    std::lock_guard lock(mutex_);
    observers_.push_back(token);
    return token;
}

// Erasing hides the observers from later posts; deactivating them then stops posts that had
// already copied their tokens.
void NotificationCenter::remove(const std::function<bool(const Observer&)>& matches) {
    std::vector<Token> removed;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [&](const Token& observer) {
            if (!matches(*observer)) return false;
            removed.push_back(observer);
            return true;
        });
    }
    // Done after mutex_ is released: deactivate() can block until a handler ends, and that handler
    // may need mutex_ itself to post or add an observer.
    for (auto& observer : removed)
        observer->deactivate();
}

void NotificationCenter::removeObserver(const Token& token) {
    if (!token) return;
    remove([&](const Observer& observer) { return &observer == token.get(); });
}

void NotificationCenter::removeObservers(const void* owner) {
    // A null owner matches the observers that were added without one.
    remove([&](const Observer& observer) { return observer.owner() == owner; });
}

void NotificationCenter::removeObservers(const void* owner, std::string_view name) {
    remove([&](const Observer& observer) {
        return observer.owner() == owner && observer.name() == name;
    });
}

void NotificationCenter::post(std::string name, const void* object, std::any userInfo) {
    // Shared because queued deliveries run after this call has returned; each queued task keeps
    // the notification and its observer alive.
    auto notification = std::make_shared<const Notification>(
        Notification{std::move(name), object, std::move(userInfo)});
    std::vector<Token> receivers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& observer : observers_) {
            if (observer->matches(*notification)) receivers.push_back(observer);
        }
    }
    for (auto& observer : receivers) {
        if (observer->delivery() == Delivery::postingThread) {
            observer->deliver(*notification);
        } else {
            RunLoop::main().post([observer, notification] { observer->deliver(*notification); });
        }
    }
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                             [&](const Token& o) { return o->name() == name; }));
}

}  // namespace platform

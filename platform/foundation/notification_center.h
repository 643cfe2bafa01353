#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity
    std::any userInfo;
};

// Named notifications, posted from any thread. An observer runs synchronously on the posting
// thread or is queued on the main run loop. Once removeObserver or removeObservers has returned,
// the observer is never called again: a queued delivery is dropped, and a removal made while the
// observer runs on another thread waits for that call to end.
class NotificationCenter {
public:
    enum class Delivery { postingThread, mainQueue };
    using Handler = std::function<void(const Notification&)>;

    class Observer;
    using Token = std::shared_ptr<Observer>;

    static NotificationCenter& defaultCenter();

    // Observes `name` from `object` (nullptr: from any sender). `owner` lets the owner remove
    // all of its observers at once, as it must before it is destroyed.
    Token addObserver(std::string name, const void* object, Delivery delivery, Handler handler,
                      const void* owner = nullptr);

    void removeObserver(const Token& token);
    void removeObservers(const void* owner);
    void removeObservers(const void* owner, std::string_view name);

    void post(std::string name, const void* object = nullptr, std::any userInfo = {});

    size_t observerCount(std::string_view name) const;

private:
    void remove(const std::function<bool(const Observer&)>& matches);

    mutable std::mutex mutex_;
    std::vector<Token> observers_;
};

}  // namespace platform

/*
 * Shares one location provider among the location managers of the process. Managers register when
 * they start and leave when they stop or are destroyed; the provider is started again as the set
 * changes and stopped when the last one leaves. A fix goes through the main queue to the managers
 * registered when it came, and each stores it before telling its delegate.
 */
#include "platform/location/location_manager.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/dispatch.h"

namespace platform {

// The process's provider and the managers it serves. Main thread only.
class LocationFixes {
public:
    // Never destroyed: at exit the provider may still wait on the desktop's answer.
    static LocationFixes& shared() {
        static LocationFixes& fixes = *new LocationFixes;
        return fixes;
    }

    std::shared_ptr<LocationProvider> provider;

    void setProvider(std::shared_ptr<LocationProvider> replacement) {
        // The old provider must be stopped before it is replaced, as running_ speaks of the one
        // held now. With a null replacement, restart() does nothing and running_ stays false.
        if (running_) {
            provider->stopUpdates();
            running_ = false;
        }
        provider = std::move(replacement);
        restart();
    }

    void add(LocationManager& manager) {
        updating_.push_back(manager.weak_from_this());
        restart();
    }

    void remove(const LocationManager& manager) {
        std::erase_if(updating_, [&](const std::weak_ptr<LocationManager>& each) {
            const auto held = each.lock();
            // A manager in its destructor can no longer be locked, so its entry goes as an expired
            // one; the address finds a manager that stops while alive.
            return !held || held.get() == &manager;
        });
        if (updating_.empty() && running_) {
            provider->stopUpdates();
            running_ = false;
        } else {
            // Those left may need less accuracy than the one that went, so it is worked out again.
            restart();
        }
    }

private:
    // Starts the provider for the managers updating, at the finest accuracy one of them asks.
    void restart() {
        if (!provider || updating_.empty()) return;
        // The first manager's value replaces this 0, which would otherwise beat every positive
        // distance: 100 and 10 give 10. kLocationAccuracyBest is -1, so the minimum prefers it to
        // any distance.
        double finest = 0;
        bool first = true;
        for (const auto& each : updating_) {
            if (const auto manager = each.lock()) {
                finest = first ? manager->desiredAccuracy()
                               : std::min(finest, manager->desiredAccuracy());
                first = false;
            }
        }
        // Capturing this is enough, as the shared instance lives as long as the process.
        provider->startUpdates(finest, [this](const Location& fix) { arrived(fix); });
        running_ = true;
    }

    // The fix is on its way to the managers updating now, even if they stop before it lands.
    void arrived(const Location& fix) {
        DispatchQueue::main()->async([recipients = updating_, fix] {
            for (const auto& each : recipients) {
                if (const auto manager = each.lock()) manager->deliver(fix);
            }
        });
    }

    // Weak, so that updating does not keep a manager alive.
    std::vector<std::weak_ptr<LocationManager>> updating_;
    bool running_ = false;
};

void LocationManager::setProvider(std::shared_ptr<LocationProvider> provider) {
    LocationFixes::shared().setProvider(std::move(provider));
}

const std::shared_ptr<LocationProvider>& LocationManager::provider() {
    return LocationFixes::shared().provider;
}

bool LocationManager::locationServicesEnabled() {
    return provider() && provider()->servicesEnabled();
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return provider() ? provider()->authorizationStatus() : AuthorizationStatus::notDetermined;
}

LocationManager::~LocationManager() {
    if (updating_) LocationFixes::shared().remove(*this);
}

void LocationManager::startUpdatingLocation() {
    if (updating_) return;
    updating_ = true;
    // Registration uses weak_from_this(), so a manager not owned by a shared_ptr would get no
    // fixes.
    LocationFixes::shared().add(*this);
}

void LocationManager::stopUpdatingLocation() {
    if (!updating_) return;
    updating_ = false;
    LocationFixes::shared().remove(*this);
}

void LocationManager::deliver(const Location& fix) {
    // Copied before the new fix overwrites it; during the delegate's call, location() already
    // gives the new one.
    const std::optional<Location> previous = location_;
    location_ = fix;
    if (const auto delegate = delegate_.lock()) {
        delegate->locationManagerDidUpdateToLocation(*this, fix, previous);
    }
}

}  // namespace platform

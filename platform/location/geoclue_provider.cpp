/*
 * Reads positions from GeoClue over D-Bus and hands them to the main thread. A start keeps the
 * handler, then queues the bus calls: get a client, name it, subscribe to its signal, request the
 * accuracy and start it. Each LocationUpdated signal hops from the bus's thread to the queue,
 * where the fix is read, and then to the main queue for delivery. Queued blocks hold the provider
 * weakly and do nothing once it is gone.
 */
#include "platform/location/geoclue_provider.h"

#include <gio/gio.h>

#include "platform/foundation/log.h"

namespace platform {
namespace {

constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

// GeoClue's accuracy levels.
constexpr unsigned kLevelCountry = 1;
constexpr unsigned kLevelCity = 4;
constexpr unsigned kLevelNeighborhood = 5;
constexpr unsigned kLevelStreet = 6;
constexpr unsigned kLevelExact = 8;

// A key that is missing, or whose value is not a double, gives 0.
double doubleIn(GVariant* dictionary, const char* key) {
    double value = 0;
    g_variant_lookup(dictionary, key, "d", &value);
    return value;
}

}  // namespace

std::shared_ptr<GeoClueProvider> GeoClueProvider::onSystemBus(std::string desktopId) {
    return std::make_shared<GeoClueProvider>(
        DbusConnection::orLogged(DbusConnection::system(),
                                 "Location: no system bus, so no location service"),
        std::move(desktopId));
}

GeoClueProvider::GeoClueProvider(std::shared_ptr<DbusConnection> bus, std::string desktopId)
    : bus_(std::move(bus)),
      desktopId_(std::move(desktopId)),
      queue_(DispatchQueue::serial("platform.location.geoclue")) {}

// Runs wherever the last reference is dropped, which can be the queue, as a block there holds one
// while it works. A subscription of 0 means there is nothing to unsubscribe.
GeoClueProvider::~GeoClueProvider() {
    if (bus_ && subscription_ != 0) bus_->unsubscribe(subscription_);
}

bool GeoClueProvider::servicesEnabled() {
    return bus_ && bus_->hasService(kServiceName);
}

// The first limit above the desired accuracy decides: 50 m gives exact, 100 m street, 2,999 m
// neighborhood, 3,000 m city and 30,000 m country. Only a negative value, such as
// kLocationAccuracyBest, takes the available level; the other results do not depend on it.
unsigned GeoClueProvider::accuracyLevelFor(double desiredAccuracy, unsigned availableLevel) {
    if (desiredAccuracy < 0) return availableLevel;
    if (desiredAccuracy < 100) return kLevelExact;
    if (desiredAccuracy < 1'000) return kLevelStreet;
    if (desiredAccuracy < 3'000) return kLevelNeighborhood;
    if (desiredAccuracy < 30'000) return kLevelCity;
    return kLevelCountry;
}

void GeoClueProvider::startUpdates(double desiredAccuracy, FixHandler deliver) {
    // Replaced even while running, so later fixes go to the newest handler.
    deliver_ = std::move(deliver);
    if (!bus_) return;
    // Settled here on the main thread, because running_ may have changed by the time the block
    // runs. A further start while running sends only the accuracy.
    const bool starting = !running_;
    running_ = true;
    queue_->async([weak = weak_from_this(), desiredAccuracy, starting] {
        const auto self = weak.lock();
        if (!self || !self->makeClient()) return;
        self->requestAccuracy(desiredAccuracy);
        if (starting) self->start();
    });
}

void GeoClueProvider::stopUpdates() {
    if (!bus_ || !running_) return;
    // The handler stays in place, so a fix already on its way can still be delivered.
    running_ = false;
    queue_->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        // Without a client there is nothing at the service to stop.
        if (!self || !self->clientPath_) return;
        const auto stopped =
            self->bus_->call({kServiceName, *self->clientPath_, kClientInterface, "Stop"});
        if (const auto* error = std::get_if<Error>(&stopped)) {
            log("Location: GeoClue did not stop: " + error->localizedDescription);
        }
    });
}

// Makes the client once; later calls return at the first line. The path is stored only after
// GeoClue has taken the desktop id, so a failure leaves it empty and the next call begins again
// with GetClient.
bool GeoClueProvider::makeClient() {
    if (clientPath_) return true;
    const auto client =
        bus_->call({kServiceName, kManagerPath, kManagerInterface, "GetClient", nullptr, "(o)"});
    if (const auto* error = std::get_if<Error>(&client)) {
        log("Location: GeoClue gave no client: " + error->localizedDescription);
        return false;
    }
    const gchar* path = nullptr;
    // The "&" borrows the string from the reply, so path is valid only while client lives;
    // clientPath_ takes a copy below.
    g_variant_get(std::get<Variant>(client).get(), "(&o)", &path);
    // GeoClue lets a client start only once it knows which program the client is.
    const auto named = bus_->call({kServiceName, path, kPropertiesInterface, "Set",
                                   g_variant_new("(ssv)", kClientInterface, "DesktopId",
                                                 g_variant_new_string(desktopId_.c_str()))});
    if (const auto* error = std::get_if<Error>(&named)) {
        log("Location: GeoClue did not take the desktop id: " + error->localizedDescription);
        return false;
    }
    clientPath_ = path;
    // Subscribed before start() sends Start, so the first update finds a listener.
    subscription_ =
        bus_->subscribe(kServiceName, kClientInterface, "LocationUpdated", *clientPath_,
                        // On the bus's thread, which holds no reference to the provider: its end
                        // stays on the main thread or the queue.
                        [weak = weak_from_this(), queue = queue_](GVariant* parameters) {
                            const gchar* newPath = nullptr;
                            // The signal carries the old and the new location's paths, and the
                            // null skips the old one. The new path is borrowed from the
                            // parameters, so the block takes a copy.
                            g_variant_get(parameters, "(&o&o)", nullptr, &newPath);
                            queue->async([weak, location = std::string(newPath)] {
                                if (const auto self = weak.lock()) self->readFix(location);
                            });
                        });
    return true;
}

void GeoClueProvider::requestAccuracy(double desiredAccuracy) {
    // Stays in force when the property cannot be read or is not a 32-bit unsigned integer.
    unsigned available = kLevelExact;
    const auto offered =
        bus_->call({kServiceName, kManagerPath, kPropertiesInterface, "Get",
                    g_variant_new("(ss)", kManagerInterface, "AvailableAccuracyLevel"), "(v)"});
    if (const auto* reply = std::get_if<Variant>(&offered)) {
        GVariant* level = nullptr;
        // Unpacking the variant hands over a reference, which is released below.
        g_variant_get(reply->get(), "(v)", &level);
        if (g_variant_is_of_type(level, G_VARIANT_TYPE_UINT32)) {
            available = g_variant_get_uint32(level);
        }
        g_variant_unref(level);
    }
    const auto set = bus_->call(
        {kServiceName, *clientPath_, kPropertiesInterface, "Set",
         g_variant_new("(ssv)", kClientInterface, "RequestedAccuracyLevel",
                       g_variant_new_uint32(accuracyLevelFor(desiredAccuracy, available)))});
    // A refusal is only logged, and the caller goes on to start the client all the same.
    if (const auto* error = std::get_if<Error>(&set)) {
        log("Location: GeoClue did not take the accuracy: " + error->localizedDescription);
    }
}

// Holds the serial queue until GeoClue answers, so a stop or a new accuracy asked for meanwhile is
// sent only afterwards.
void GeoClueProvider::start() {
    // The desktop's agent may ask the user first, for as long as the user takes.
    const auto started = bus_->call({kServiceName, *clientPath_, kClientInterface, "Start", nullptr,
                                     nullptr, DbusConnection::kNoTimeoutMs});
    AuthorizationStatus status = AuthorizationStatus::authorized;
    if (const auto* error = std::get_if<Error>(&started)) {
        log("Location: GeoClue did not start: " + error->localizedDescription);
        // Only a denial of access counts as a refusal; any other failure leaves the status as it
        // was.
        if (error->domain != kAccessDenied) return;
        status = AuthorizationStatus::denied;
    }
    // status_ belongs to the main thread, so the queue does not write it directly.
    DispatchQueue::main()->async([weak = weak_from_this(), status] {
        if (const auto self = weak.lock()) self->status_ = status;
    });
}

void GeoClueProvider::readFix(const std::string& locationPath) {
    const auto read = bus_->call({kServiceName, locationPath, kPropertiesInterface, "GetAll",
                                  g_variant_new("(s)", kLocationInterface), "(a{sv})"});
    if (const auto* error = std::get_if<Error>(&read)) {
        log("Location: GeoClue's fix could not be read: " + error->localizedDescription);
        return;
    }
    // The reply is a tuple with the dictionary as its one child. The child comes with a reference
    // of its own, released once the values are copied out.
    GVariant* properties = g_variant_get_child_value(std::get<Variant>(read).get(), 0);
    Location fix{{doubleIn(properties, "Latitude"), doubleIn(properties, "Longitude")},
                 doubleIn(properties, "Accuracy"),
                 0};
    guint64 seconds = 0;
    guint64 microseconds = 0;
    // Seconds and microseconds are joined into one number: (100, 250000) becomes 100.25. Without a
    // timestamp it stays 0.
    if (g_variant_lookup(properties, "Timestamp", "(tt)", &seconds, &microseconds)) {
        fix.timestamp = static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6;
    }
    g_variant_unref(properties);
    if (!fix.coordinate.isValid()) {
        log("Location: ignoring GeoClue's fix outside the world's coordinates");
        return;
    }
    DispatchQueue::main()->async([weak = weak_from_this(), fix] {
        const auto self = weak.lock();
        // running_ is not consulted, so a fix that was being read when the updates stopped still
        // arrives.
        if (self && self->deliver_) self->deliver_(fix);
    });
}

}  // namespace platform

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/store/managed_object.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/object_model.h"

inline constexpr const char* kEventEntity = "Event";

// The bookmark store's object model: the one entity "Event", a bookmarked map region with its
// name (centre "lat", "lon", spans "latspan", "lonspan", all in degrees).
std::shared_ptr<const platform::ObjectModel> bookmarkObjectModel();

// A location bookmark: a stored object of the entity "Event" seen through its five attributes.
// Copies are the same bookmark. An attribute never set reads as 0 or as the empty name. Used on
// the thread of its context (the main thread).
class Event {
public:
    explicit Event(std::shared_ptr<platform::ManagedObject> object);

    // A new bookmark in the context, stored by its next save; nullopt when the context's model
    // has no bookmarks (logged by the context).
    static std::optional<Event> insertInto(platform::ManagedObjectContext& context);

    double lat() const { return number("lat"); }
    double lon() const { return number("lon"); }
    double latspan() const { return number("latspan"); }
    double lonspan() const { return number("lonspan"); }
    std::string name() const { return object_->get<std::string>("name"); }
    void setLat(double lat) { object_->setValue("lat", lat); }
    void setLon(double lon) { object_->setValue("lon", lon); }
    void setLatspan(double latspan) { object_->setValue("latspan", latspan); }
    void setLonspan(double lonspan) { object_->setValue("lonspan", lonspan); }
    void setName(std::string name) { object_->setValue("name", std::move(name)); }

    const std::shared_ptr<platform::ManagedObject>& object() const { return object_; }
    friend bool operator==(const Event&, const Event&) = default;

private:
    double number(const char* attribute) const { return object_->get<double>(attribute, 0.0); }

    std::shared_ptr<platform::ManagedObject> object_;
};

/*
 * Defines the bookmark store's model and creates the stored objects that Event wraps; the
 * attribute names here must match those its accessors use.
 */
#include "screens/Event.h"

std::shared_ptr<const platform::ObjectModel> bookmarkObjectModel() {
    using platform::AttributeType;
    // Built on the first call and shared by later ones, so callers get the same model object.
    static const auto model = std::make_shared<const platform::ObjectModel>(
        std::vector<platform::EntityDescription>{{kEventEntity,
                                                  {{"lat", AttributeType::real},
                                                   {"lon", AttributeType::real},
                                                   {"latspan", AttributeType::real},
                                                   {"lonspan", AttributeType::real},
                                                   {"name", AttributeType::text}}}});
    return model;
}

// The object must not be null, since the accessors use it unchecked.
Event::Event(std::shared_ptr<platform::ManagedObject> object) : object_(std::move(object)) {}

std::optional<Event> Event::insertInto(platform::ManagedObjectContext& context) {
    auto object = context.insertNewObject(kEventEntity);
    if (!object) return std::nullopt;
    return Event(std::move(object));
}

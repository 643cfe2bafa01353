/*
 * Describes the bookmark entity to the store: a position and its span as numbers, and a name as
 * text.
 */
#include "app/bookmark_store.h"

std::shared_ptr<const platform::ObjectModel> bookmarkObjectModel() {
    using platform::AttributeType;
    // Built once, at the first call, and shared afterwards. The attribute names must match the
    // ones seedBookmarks sets.
    static const auto model = std::make_shared<const platform::ObjectModel>(
        std::vector<platform::EntityDescription>{{kEventEntity,
                                                  {{"lat", AttributeType::real},
                                                   {"lon", AttributeType::real},
                                                   {"latspan", AttributeType::real},
                                                   {"lonspan", AttributeType::real},
                                                   {"name", AttributeType::text}}}});
    return model;
}

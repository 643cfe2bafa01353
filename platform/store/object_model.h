#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/attribute_value.h"

namespace platform {

struct AttributeDescription {
    std::string name;
    AttributeType type;
};

// A kind of stored object: its name and its attributes, in the order the model gives them.
struct EntityDescription {
    std::string name;
    std::vector<AttributeDescription> attributes;

    std::optional<std::size_t> indexOfAttribute(std::string_view attributeName) const;
};

// The entities a store holds. The model is written in code; its names become the store's table
// and column names, so they are checked (problem()) before a store is opened with them.
class ObjectModel {
public:
    explicit ObjectModel(std::vector<EntityDescription> entities);

    const std::vector<EntityDescription>& entities() const noexcept { return entities_; }
    const EntityDescription* entity(std::string_view name) const;

    // What keeps the model from naming tables and columns, or nullopt when nothing does. There
    // is at least one entity and each has attributes. Names are an ASCII letter followed by
    // letters, digits and underscores, not SQLite's own "sqlite_" ones, and unique (ignoring
    // case, as SQL does) among the entities and within each entity.
    std::optional<std::string> problem() const;

    // A canonical text of the entities, their attributes and the attribute types, the same
    // whatever order the code lists them in. A store records the text of the model that
    // created it and opens only for a model with the same text.
    std::string versionText() const;

private:
    std::vector<EntityDescription> entities_;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/attribute_value.h"
#include "platform/store/object_model.h"

namespace platform {

class ManagedObjectContext;

// One object of an entity, made and tracked by its context: the attribute values by name, and
// where the object stands with respect to the store. Changes reach the store file when the
// context saves. Used on the context's thread.
class ManagedObject {
public:
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const EntityDescription& entity() const noexcept { return *entity_; }
    const std::string& entityName() const noexcept { return entity_->name; }

    // The attribute's value; nothing for an attribute never set or not in the entity.
    const AttributeValue& value(std::string_view attribute) const;

    // The attribute's value when it holds a T, else `absent` (for instance an unset attribute).
    template <typename T>
    T get(std::string_view attribute, T absent = T{}) const {
        const T* held = std::get_if<T>(&value(attribute));
        return held ? *held : absent;
    }

    // Sets the attribute to `newValue`, of the attribute's type or nothing. An attribute that
    // the entity lacks, or a value of another type, changes nothing and is logged; false then.
    bool setValue(std::string_view attribute, AttributeValue newValue);

    bool isInserted() const noexcept { return state_ == State::inserted; }
    bool isUpdated() const noexcept { return state_ == State::stored && updated_; }
    bool isDeleted() const noexcept { return state_ == State::deleted; }

private:
    friend class ManagedObjectContext;

    enum class State {
        inserted,  // new, its insert not yet saved
        stored,    // in the store file (updated_ tells whether it has unsaved changes)
        deleted,   // in the store file, its deletion not yet saved
        detached,  // in no store and no longer in its context
    };

    ManagedObject(std::shared_ptr<const ObjectModel> model, const EntityDescription& entity,
                  std::vector<AttributeValue> values, State state,
                  std::optional<std::int64_t> rowId);

    const std::shared_ptr<const ObjectModel> model_;  // keeps entity_ alive
    const EntityDescription* const entity_;
    std::vector<AttributeValue> values_;  // one per attribute, in the entity's order
    State state_;
    bool updated_ = false;
    std::optional<std::int64_t> rowId_;  // the row in the entity's table, once stored
};

}  // namespace platform

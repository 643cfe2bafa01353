/*
 * Keeps one object's attribute values in slots found by name through its entity, and refuses a
 * write that the entity's description does not allow. An accepted write changes memory only; on a
 * stored object it also leaves the mark that the context looks for when it saves.
 */
#include "platform/store/managed_object.h"

#include "platform/foundation/log.h"

namespace platform {

ManagedObject::ManagedObject(std::shared_ptr<const ObjectModel> model,
                             const EntityDescription& entity, std::vector<AttributeValue> values,
                             State state, std::optional<std::int64_t> rowId)
    : model_(std::move(model)),
      entity_(&entity),
      values_(std::move(values)),
      state_(state),
      rowId_(rowId) {}

const AttributeValue& ManagedObject::value(std::string_view attribute) const {
    static const AttributeValue nothing;
    const auto index = entity_->indexOfAttribute(attribute);
    return index ? values_[*index] : nothing;
}

bool ManagedObject::setValue(std::string_view attribute, AttributeValue newValue) {
    const auto index = entity_->indexOfAttribute(attribute);
    if (!index) {
        log("Object store: entity " + entity_->name + " has no attribute \"" +
            std::string(attribute) + "\"");
        return false;
    }
    if (!fitsType(newValue, entity_->attributes[*index].type)) {
        log("Object store: a value of another type cannot be set for " + entity_->name + "." +
            std::string(attribute));
        return false;
    }
    values_[*index] = std::move(newValue);
    // An inserted object needs no mark, since its insert writes all its values. Setting an equal
    // value still marks the object.
    if (state_ == State::stored) updated_ = true;
    return true;
}

}  // namespace platform

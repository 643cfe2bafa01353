/*
 * Holds the objects a program works with in memory and moves them to and from the SQLite store. A
 * fetch turns rows into objects, registers them by entity and row id, adds the unsaved inserts and
 * sorts the result in memory. Changes and deletions are only marks on the objects until a save. A
 * save first writes all that is pending and, only after the commit has succeeded, moves the
 * objects to their new states, so a failed write leaves the marks as they were.
 */
#include "platform/store/managed_object_context.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/store_error.h"
#include "platform/store/store_sql.h"

namespace platform {
namespace {

using Objects = std::vector<std::shared_ptr<ManagedObject>>;

// The request's sort keys as attribute indexes, or the first key the entity lacks.
std::variant<std::vector<std::pair<std::size_t, bool>>, Error> sortKeys(
    const EntityDescription& entity, const std::vector<SortDescriptor>& descriptors) {
    std::vector<std::pair<std::size_t, bool>> keys;
    for (const auto& descriptor : descriptors) {
        const auto index = entity.indexOfAttribute(descriptor.key);
        if (!index)
            return storeError(StoreErrorCode::unknownAttribute,
                              "Cannot sort " + entity.name + " objects by \"" + descriptor.key +
                                  "\": the entity has no such attribute");
        // An index is kept rather than a name, so that the comparison during the sort reads each
        // value directly from its slot.
        keys.emplace_back(*index, descriptor.ascending);
    }
    return keys;
}

// Binds the values from position 1 on and the row id, if there is one, right after the last of
// them. For an entity of three attributes, an update binds the values at 1, 2 and 3 and the row id
// at 4; a deletion passes no values, so its row id lands at 1. The SQL texts must number their
// parameters in the same way.
std::optional<Error> bindAndRun(SqliteConnection& connection, const std::string& sql,
                                const std::vector<AttributeValue>& values,
                                std::optional<std::int64_t> rowId) {
    auto prepared = connection.prepare(sql);
    if (auto* error = std::get_if<Error>(&prepared)) return std::move(*error);
    auto& statement = std::get<SqliteStatement>(prepared);
    int position = 1;
    for (const auto& value : values)
        statement.bind(position++, value);
    if (rowId) statement.bind(position, *rowId);
    return statement.run();
}

}  // namespace

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName) {
    const auto& model = coordinator_->model();
    const EntityDescription* entity = model->entity(entityName);
    if (!entity) {
        log("Object store: the model has no entity \"" + std::string(entityName) + "\"");
        return nullptr;
    }
    // The constructor is private and open to this class as a friend, which std::make_shared is
    // not; hence the plain new. The vector starts with one empty value per attribute, as the
    // object's indexing requires.
    std::shared_ptr<ManagedObject> object(
        new ManagedObject(model, *entity, std::vector<AttributeValue>(entity->attributes.size()),
                          ManagedObject::State::inserted, std::nullopt));
    inserted_.push_back(object);
    return object;
}

std::variant<Objects, Error> ManagedObjectContext::executeFetchRequest(
    const FetchRequest& request) {
    const auto& model = coordinator_->model();
    const EntityDescription* entity = model->entity(request.entityName);
    if (!entity)
        return storeError(StoreErrorCode::unknownEntity, "Cannot fetch \"" + request.entityName +
                                                             "\": the model has no such entity");
    // The keys are resolved before the store is queried, so a request with a wrong key fails
    // without registering any object.
    auto keys = sortKeys(*entity, request.sortDescriptors);
    if (auto* error = std::get_if<Error>(&keys)) return std::move(*error);

    const auto fetchFailed = [&](const Error& cause) {
        return storeError(StoreErrorCode::fetchFailed,
                          "Cannot fetch " + entity->name +
                              " objects from the store: " + cause.localizedDescription);
    };
    auto prepared = coordinator_->connection().prepare(store_sql::selectAll(*entity));
    if (auto* error = std::get_if<Error>(&prepared)) return fetchFailed(*error);
    auto& statement = std::get<SqliteStatement>(prepared);

    Objects objects;
    for (;;) {
        auto stepped = statement.step();
        if (auto* error = std::get_if<Error>(&stepped)) return fetchFailed(*error);
        if (!std::get<bool>(stepped)) break;
        const auto rowId = std::get<std::int64_t>(statement.column(0, AttributeType::integer));
        // The lookup adds an empty pointer for a row not seen before, which is filled just below.
        // The key holds only a view of the name, so it must view the model's string, which lives
        // as long as the coordinator; a view of the request's string would dangle after the call.
        auto& object = stored_[{entity->name, rowId}];
        // For a row already registered the columns are not read at all: the values in memory
        // stand, even if the file now holds others.
        if (!object) {
            std::vector<AttributeValue> values;
            // Column 0 is the row id, so attribute i comes from column i + 1, and the select must
            // list the attributes in the entity's order.
            for (std::size_t i = 0; i < entity->attributes.size(); ++i)
                values.push_back(
                    statement.column(static_cast<int>(i + 1), entity->attributes[i].type));
            object.reset(new ManagedObject(model, *entity, std::move(values),
                                           ManagedObject::State::stored, rowId));
        }
        if (!object->isDeleted()) objects.push_back(object);
    }
    // Comparing addresses is enough, because both descriptions are elements of the same model.
    for (const auto& object : inserted_)
        if (&object->entity() == entity) objects.push_back(object);

    const auto& sortBy = std::get<std::vector<std::pair<std::size_t, bool>>>(keys);
    // Sorting here rather than in SQL lets unsaved values and unsaved objects take their proper
    // places. With keys {0, ascending} and {1, descending}, the objects (b, 2), (a, 1), (b, 5)
    // come out as (a, 1), (b, 5), (b, 2): the first key puts a in front, and the tie between the
    // two b's is settled by 5 before 2.
    std::ranges::stable_sort(objects, [&sortBy](const auto& a, const auto& b) {
        for (const auto& [index, ascending] : sortBy) {
            const int order = compareValues(a->values_[index], b->values_[index]);
            if (order != 0) return ascending ? order < 0 : order > 0;
        }
        // Equal objects must compare as "not before" in both directions, or the sort's ordering
        // requirement is broken.
        return false;
    });
    return objects;
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    if (!object) return;
    if (object->isInserted()) {
        auto found = std::ranges::find(inserted_, object);
        if (found == inserted_.end()) return;
        inserted_.erase(found);
        object->state_ = ManagedObject::State::detached;
        return;
    }
    // An object already marked deleted, or detached by an earlier save, stops here, so deleting
    // twice is harmless.
    if (object->state_ != ManagedObject::State::stored || !object->rowId_) return;
    auto found = stored_.find({object->entityName(), *object->rowId_});
    // Another context on the same store can hold its own object under the same entity and row id,
    // so the pointer is compared as well as the key.
    if (found == stored_.end() || found->second != object) return;
    // The entry stays in stored_: the save needs it to find the row, and a fetch needs it to leave
    // out a row that is still in the table.
    object->state_ = ManagedObject::State::deleted;
}

bool ManagedObjectContext::hasChanges() const {
    if (!inserted_.empty()) return true;
    return std::ranges::any_of(stored_, [](const auto& entry) {
        return entry.second->isUpdated() || entry.second->isDeleted();
    });
}

std::optional<Error> ManagedObjectContext::save() {
    if (!hasChanges()) return std::nullopt;
    std::vector<std::int64_t> insertedRowIds;
    if (auto error = writeChanges(insertedRowIds))
        return storeError(
            StoreErrorCode::saveFailed,
            "Cannot save to " + coordinator_->file().string() + ": " + error->localizedDescription);
    markSaved(insertedRowIds);
    return std::nullopt;
}

// Writes everything pending in one transaction, which rolls back on the first failure. The
// objects are left as they are; markSaved() brings them up to date once the commit holds.
std::optional<Error> ManagedObjectContext::writeChanges(std::vector<std::int64_t>& insertedRowIds) {
    auto& connection = coordinator_->connection();
    auto transaction = SqliteTransaction::begin(connection);
    if (auto* error = std::get_if<Error>(&transaction)) return std::move(*error);
    // Inserts run while the rows to be deleted are still there, so a new row cannot receive the id
    // of a row that this same save removes.
    for (const auto& object : inserted_) {
        if (auto error = bindAndRun(connection, store_sql::insert(object->entity()),
                                    object->values_, std::nullopt))
            return error;
        // The id has to be read before the next insert replaces it. The ids line up with inserted_
        // by position, which markSaved() relies on.
        insertedRowIds.push_back(connection.lastInsertRowId());
    }
    for (const auto& [key, object] : stored_) {
        std::optional<Error> error;
        if (object->isDeleted())
            error = bindAndRun(connection, store_sql::remove(object->entity()), {}, key.second);
        else if (object->isUpdated())
            error = bindAndRun(connection, store_sql::update(object->entity()), object->values_,
                               key.second);
        if (error) return error;
    }
    return std::get<SqliteTransaction>(transaction).commit();
}

void ManagedObjectContext::markSaved(const std::vector<std::int64_t>& insertedRowIds) {
    // The program may still hold a deleted object, so it is detached and loses its row id before
    // the entry goes; later calls to deleteObject() then ignore it.
    std::erase_if(stored_, [](auto& entry) {
        auto& object = *entry.second;
        object.updated_ = false;
        if (!object.isDeleted()) return false;
        object.state_ = ManagedObject::State::detached;
        object.rowId_.reset();
        return true;
    });
    for (std::size_t i = 0; i < inserted_.size(); ++i) {
        auto& object = inserted_[i];
        object->state_ = ManagedObject::State::stored;
        object->rowId_ = insertedRowIds[i];
        // From here on a fetch that meets this row finds the same object instead of making a
        // second one.
        stored_[{object->entityName(), insertedRowIds[i]}] = object;
    }
    inserted_.clear();
}

}  // namespace platform

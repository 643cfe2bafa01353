#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/store/managed_object.h"
#include "platform/store/persistent_store_coordinator.h"

namespace platform {

struct SortDescriptor {
    std::string key;  // an attribute of the fetched entity
    bool ascending = true;
};

struct FetchRequest {
    std::string entityName;
    std::vector<SortDescriptor> sortDescriptors;  // first key first; none keeps the store's order
};

// The objects of one store as the program works with them, confined to the thread that made it
// (the main thread). Inserts, changes and deletions stay in the context until save() writes
// them all in one transaction; a failed save writes nothing and keeps them for the next save.
// A stored row is one object: fetching it again gives the same object, with its unsaved
// changes.
class ManagedObjectContext {
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const {
        return coordinator_;
    }

    // A new object of the entity, every attribute unset, to be inserted by the next save; a
    // log line and nullptr when the model has no such entity.
    std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName);

    // The entity's objects as they stand in this context: the stored ones without those deleted
    // here, then those inserted here, sorted by the request's keys (a stable sort, so equal keys
    // keep that order). Errors: unknownEntity, unknownAttribute, fetchFailed.
    std::variant<std::vector<std::shared_ptr<ManagedObject>>, Error> executeFetchRequest(
        const FetchRequest& request);

    // Marks the object for deletion by the next save; an object inserted and not yet saved is
    // simply dropped. Objects of another context are ignored.
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    bool hasChanges() const;

    // Writes every insert, change and deletion in one transaction. On failure nothing is
    // written, every change stays pending and the error (saveFailed) says why.
    std::optional<Error> save();

private:
    using RowKey = std::pair<std::string_view, std::int64_t>;  // entity name (the model's), row id

    std::optional<Error> writeChanges(std::vector<std::int64_t>& insertedRowIds);
    void markSaved(const std::vector<std::int64_t>& insertedRowIds);

    const std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::map<RowKey, std::shared_ptr<ManagedObject>> stored_;  // every stored object handed out
    std::vector<std::shared_ptr<ManagedObject>> inserted_;     // in the order inserted
};

}  // namespace platform

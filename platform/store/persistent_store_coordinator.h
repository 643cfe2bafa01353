#pragma once

#include <filesystem>
#include <memory>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/store/object_model.h"
#include "platform/store/sqlite_connection.h"

namespace platform {

// One SQLite store file for one object model. The file records its storage layout version (its
// user_version) and the model's version text, and opens only for the same layout and model: a
// file written by another model, another program or a newer layout is reported, never migrated,
// rewritten or deleted. Used on the thread that opened it.
class PersistentStoreCoordinator {
public:
    // Opens the store at `file` for `model`. A missing file is created, with its folder, and
    // receives a table per entity. An empty database (no tables, such as a zero-byte file)
    // counts as missing. Anything else that is not this model's store is left as it is and
    // described in the error (StoreErrorCode: invalidModel, cannotOpen, notAStore, otherLayout,
    // otherModel).
    static std::variant<std::shared_ptr<PersistentStoreCoordinator>, Error> open(
        std::shared_ptr<const ObjectModel> model, std::filesystem::path file);

    const std::shared_ptr<const ObjectModel>& model() const noexcept { return model_; }
    const std::filesystem::path& file() const noexcept { return file_; }

    // The store's connection, for its context.
    SqliteConnection& connection() noexcept { return connection_; }

    // Made by open(), on a connection to a checked store.
    PersistentStoreCoordinator(std::shared_ptr<const ObjectModel> model, std::filesystem::path file,
                               SqliteConnection connection);

private:
    const std::shared_ptr<const ObjectModel> model_;
    const std::filesystem::path file_;
    SqliteConnection connection_;
};

}  // namespace platform

/*
 * Opens a store file for a model, or explains why it cannot be used. The model is checked first,
 * then the path, then the database itself, and a coordinator is made only when all three pass. The
 * database is judged by its user_version, its number of schema objects and the model text in its
 * metadata table. A new or empty database gets its tables, its record and its layout number in a
 * single transaction.
 */
#include "platform/store/persistent_store_coordinator.h"

#include <system_error>

#include "platform/store/store_error.h"
#include "platform/store/store_sql.h"

namespace platform {
namespace {

std::string describe(const std::filesystem::path& file) {
    return "the store " + file.string();
}

// The steps succeed or fail together. If one fails, the return comes before the commit, and the
// database stays at layout 0 with no objects, so the next open sees it as empty and can try again.
std::optional<Error> createSchema(SqliteConnection& connection, const ObjectModel& model) {
    auto transaction = SqliteTransaction::begin(connection);
    if (auto* error = std::get_if<Error>(&transaction)) return std::move(*error);
    for (const auto& entity : model.entities())
        if (auto error = connection.execute(store_sql::createTable(entity))) return error;
    if (auto error = connection.execute(store_sql::kCreateMetadataTable)) return error;
    auto insert = connection.prepare(store_sql::kInsertMetadata);
    if (auto* error = std::get_if<Error>(&insert)) return std::move(*error);
    auto& statement = std::get<SqliteStatement>(insert);
    statement.bind(1, std::string(store_sql::kModelKey));
    statement.bind(2, model.versionText());
    if (auto error = statement.run()) return error;
    if (auto error = connection.execute("PRAGMA user_version = " +
                                        std::to_string(store_sql::kLayoutVersion)))
        return error;
    return std::get<SqliteTransaction>(transaction).commit();
}

// The model text that the store at hand records, or nothing when it has no record.
std::variant<std::optional<std::string>, Error> recordedModel(SqliteConnection& connection) {
    // No entity's table can clash with this one, since problem() refuses names that begin with an
    // underscore.
    auto select =
        connection.prepare("SELECT \"value\" FROM \"_store_metadata\" WHERE \"key\" = ?1");
    // A layout-1 file without the metadata table was not written by this store.
    if (std::holds_alternative<Error>(select)) return std::optional<std::string>();
    auto& statement = std::get<SqliteStatement>(select);
    statement.bind(1, std::string(store_sql::kModelKey));
    auto stepped = statement.step();
    // A failure while reading is passed on as an error, unlike an absent record, so that a store
    // that cannot be read is not mistaken for a foreign file.
    if (auto* error = std::get_if<Error>(&stepped)) return std::move(*error);
    if (!std::get<bool>(stepped)) return std::optional<std::string>();
    auto value = statement.column(0, AttributeType::text);
    if (auto* text = std::get_if<std::string>(&value)) return std::optional<std::string>(*text);
    return std::optional<std::string>();
}

// Makes sure the opened file is this model's store, creating the store in an empty database.
std::optional<Error> adopt(SqliteConnection& connection, const ObjectModel& model,
                           const std::filesystem::path& file) {
    const auto cannotRead = [&](const Error& cause) {
        return storeError(StoreErrorCode::cannotOpen,
                          "Cannot read " + describe(file) + ": " + cause.localizedDescription);
    };
    // SQLite reports 0 for a database in which user_version was never set, so 0 alone does not
    // tell an empty file from another program's; the object count settles that.
    auto version = connection.scalar("PRAGMA user_version", AttributeType::integer);
    if (auto* error = std::get_if<Error>(&version)) return cannotRead(*error);
    auto objects = connection.scalar("SELECT count(*) FROM sqlite_master", AttributeType::integer);
    if (auto* error = std::get_if<Error>(&objects)) return cannotRead(*error);
    const auto layout = std::get<std::int64_t>(std::get<AttributeValue>(version));
    const auto objectCount = std::get<std::int64_t>(std::get<AttributeValue>(objects));

    // Layout 0 with 0 objects is the one case that is written to. Layout 0 with 3 objects is some
    // other database and is refused below without a change.
    if (layout == 0 && objectCount == 0) {
        if (auto error = createSchema(connection, model))
            return storeError(StoreErrorCode::cannotOpen, "Cannot create " + describe(file) + ": " +
                                                              error->localizedDescription);
        return std::nullopt;
    }
    const auto notAStore = storeError(
        StoreErrorCode::notAStore,
        "The file " + file.string() + " is an SQLite database that this store did not write");
    if (layout == 0) return notAStore;
    // The layout is compared before the metadata table is read, so a file with another layout
    // number is reported as such whatever tables it has.
    if (layout != store_sql::kLayoutVersion)
        return storeError(StoreErrorCode::otherLayout,
                          describe(file) + " has storage layout " + std::to_string(layout) +
                              "; this program reads layout " +
                              std::to_string(store_sql::kLayoutVersion));
    auto recorded = recordedModel(connection);
    if (auto* error = std::get_if<Error>(&recorded)) return cannotRead(*error);
    const auto& recordedText = std::get<std::optional<std::string>>(recorded);
    if (!recordedText) return notAStore;
    // The match is exact: a store recorded as "Note{title:text}" is refused once the model gains a
    // boolean done, because the text is then "Note{done:boolean,title:text}". Listing the same
    // attributes in another order changes nothing.
    if (*recordedText != model.versionText())
        return storeError(StoreErrorCode::otherModel,
                          describe(file) + " was written with another object model (" +
                              *recordedText + "); this program's model is " + model.versionText());
    return std::nullopt;
}

}  // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ObjectModel> model,
                                                       std::filesystem::path file,
                                                       SqliteConnection connection)
    : model_(std::move(model)), file_(std::move(file)), connection_(std::move(connection)) {}

std::variant<std::shared_ptr<PersistentStoreCoordinator>, Error> PersistentStoreCoordinator::open(
    std::shared_ptr<const ObjectModel> model, std::filesystem::path file) {
    // Comes before anything touches the disk, so an invalid model leaves no folder or file behind.
    // The names also have to be checked before they are built into SQL. The model pointer must not
    // be null.
    if (auto problem = model->problem())
        return storeError(StoreErrorCode::invalidModel,
                          "The object model cannot be stored: " + *problem);

    std::error_code failure;
    // status() follows symbolic links, so a link to a regular file is accepted, while a folder or
    // a device is refused.
    const auto status = std::filesystem::status(file, failure);
    const bool exists = std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status))
        return storeError(StoreErrorCode::cannotOpen,
                          "Cannot open " + describe(file) + ": it is not a regular file");
    // A bare file name such as "notes.db" has no parent path and skips this step. A folder that
    // already exists is not an error for create_directories().
    if (!exists && file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), failure);
        if (failure)
            return storeError(
                StoreErrorCode::cannotOpen,
                "Cannot create the folder of " + describe(file) + ": " + failure.message());
    }

    auto opened = SqliteConnection::open(
        file, exists ? SqliteConnection::Mode::existingFile : SqliteConnection::Mode::newFile);
    if (auto* error = std::get_if<Error>(&opened))
        return storeError(StoreErrorCode::cannotOpen,
                          "Cannot open " + describe(file) + ": " + error->localizedDescription);
    auto& connection = std::get<SqliteConnection>(opened);
    // The checks run on the local connection; if they fail, it is dropped with this function's
    // variables and the caller receives only the error.
    if (auto error = adopt(connection, *model, file)) return std::move(*error);
    // The moves come last because adopt() and the error messages above still use the model and the
    // path.
    return std::make_shared<PersistentStoreCoordinator>(std::move(model), std::move(file),
                                                        std::move(connection));
}

}  // namespace platform

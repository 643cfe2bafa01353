#pragma once

#include <string>

#include "platform/store/object_model.h"

// The SQL text of the store's statements, built from the model's names only; every value is a
// numbered parameter. Each entity is a table of its name with the row id "_id" and one column
// per attribute; model names cannot begin with an underscore, so "_id" and "_store_metadata"
// never meet a model name.
namespace platform::store_sql {

// The version of this storage layout, kept as the file's user_version.
inline constexpr int kLayoutVersion = 1;

inline constexpr const char* kCreateMetadataTable =
    "CREATE TABLE \"_store_metadata\" (\"key\" TEXT PRIMARY KEY NOT NULL, \"value\" TEXT NOT "
    "NULL)";
inline constexpr const char* kInsertMetadata =
    "INSERT INTO \"_store_metadata\" (\"key\", \"value\") VALUES (?1, ?2)";
inline constexpr const char* kModelKey = "model";

// CREATE TABLE "E" ("_id" INTEGER PRIMARY KEY, "a" REAL, ...)
std::string createTable(const EntityDescription& entity);
// SELECT "_id", "a", ... FROM "E" ORDER BY "_id": the row id is column 0, attribute i column i+1.
std::string selectAll(const EntityDescription& entity);
// INSERT INTO "E" ("a", ...) VALUES (?1, ...): attribute i is parameter i+1.
std::string insert(const EntityDescription& entity);
// UPDATE "E" SET "a" = ?1, ... WHERE "_id" = ?n+1: attribute i is parameter i+1.
std::string update(const EntityDescription& entity);
// DELETE FROM "E" WHERE "_id" = ?1
std::string remove(const EntityDescription& entity);

}  // namespace platform::store_sql

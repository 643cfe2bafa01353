/*
 * Builds the SQL text for one entity by joining its name and attribute names in model order; it
 * keeps no state and runs nothing. insert() and update() number their parameters by attribute
 * position, and selectAll() lists its columns in the same order. Code that binds or reads by index
 * depends on that shared order, so it must change in all of them together.
 */
#include "platform/store/store_sql.h"

namespace platform::store_sql {
namespace {

// Model names are checked to be letters, digits and underscores; quoting keeps them names even
// where they spell an SQL keyword.
std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Matches how SqliteStatement::bind stores each type: a date goes in as a double, a bool as 0 or
// 1.
const char* columnType(AttributeType type) {
    switch (type) {
        case AttributeType::text:
            return "TEXT";
        case AttributeType::real:
        case AttributeType::date:
            return "REAL";
        case AttributeType::integer:
        case AttributeType::boolean:
            return "INTEGER";
    }
    return "";
}

std::string parameter(std::size_t number) {
    return "?" + std::to_string(number);
}

}  // namespace

std::string createTable(const EntityDescription& entity) {
    std::string sql = "CREATE TABLE " + quoted(entity.name) + " (\"_id\" INTEGER PRIMARY KEY";
    for (const auto& attribute : entity.attributes)
        sql += ", " + quoted(attribute.name) + " " + columnType(attribute.type);
    return sql + ")";
}

std::string selectAll(const EntityDescription& entity) {
    std::string sql = "SELECT \"_id\"";
    for (const auto& attribute : entity.attributes)
        sql += ", " + quoted(attribute.name);
    return sql + " FROM " + quoted(entity.name) + " ORDER BY \"_id\"";
}

// Leaves out "_id", so SQLite assigns the row id, which SqliteConnection::lastInsertRowId() can
// then report.
std::string insert(const EntityDescription& entity) {
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        const char* separator = i > 0 ? ", " : "";
        columns += separator + quoted(entity.attributes[i].name);
        values += separator + parameter(i + 1);
    }
    return "INSERT INTO " + quoted(entity.name) + " (" + columns + ") VALUES (" + values + ")";
}

std::string update(const EntityDescription& entity) {
    std::string sql = "UPDATE " + quoted(entity.name) + " SET ";
    for (std::size_t i = 0; i < entity.attributes.size(); ++i)
        sql += (i > 0 ? ", " : "") + quoted(entity.attributes[i].name) + " = " + parameter(i + 1);
    // The row id takes the number after the last attribute: two attributes use ?1 and ?2, so the
    // id is ?3.
    return sql + " WHERE \"_id\" = " + parameter(entity.attributes.size() + 1);
}

std::string remove(const EntityDescription& entity) {
    return "DELETE FROM " + quoted(entity.name) + " WHERE \"_id\" = ?1";
}

}  // namespace platform::store_sql

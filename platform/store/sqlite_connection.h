#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/store/attribute_value.h"

// The store's thin hold on SQLite, private to the store: a connection and its prepared
// statements. Values always travel as bound parameters; SQL text is built from the model only.
// SQLite's own types stay declared, not defined, outside the .cpp file.
struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The domain of the errors SQLite reports; the code is SQLite's extended result code.
inline constexpr std::string_view kSqliteErrorDomain = "sqlite";

class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    ~SqliteStatement();

    // Binds the parameter at `position` (from 1). A failure is reported by the next step().
    void bind(int position, const AttributeValue& value);

    // Runs the statement to its next row: true when a row is ready, false when it is done.
    std::variant<bool, Error> step();
    // Runs a statement that yields no rows to its end.
    std::optional<Error> run();

    // The value of column `index` (from 0) of the current row, read as `type`; NULL reads as
    // nothing.
    AttributeValue column(int index, AttributeType type) const;

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3* database, sqlite3_stmt* statement)
        : database_(database), statement_(statement) {}

    sqlite3* database_;
    sqlite3_stmt* statement_;
    int bindFailure_ = 0;  // SQLite's code for the first failed bind, 0 when all bound
};

class SqliteConnection {
public:
    enum class Mode { existingFile, newFile };

    // How long a statement waits for a lock that another connection (another process with the
    // same file) holds, before it fails with "database is locked".
    static constexpr int kBusyTimeoutMilliseconds = 5000;

    // Opens `file` for reading and writing (or only reading when the file is write-protected),
    // creating it in newFile mode. SQLite reads nothing before the first statement, so a file
    // that is not a database is found out by the first statement, not here.
    static std::variant<SqliteConnection, Error> open(const std::filesystem::path& file, Mode mode);

    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&&) = delete;
    ~SqliteConnection();

    std::variant<SqliteStatement, Error> prepare(std::string_view sql);
    // Prepares and runs one statement that takes no parameters and yields no rows.
    std::optional<Error> execute(std::string_view sql);
    // The first column of the first row of a statement that takes no parameters; nothing when
    // it yields no rows.
    std::variant<AttributeValue, Error> scalar(std::string_view sql, AttributeType type);

    std::int64_t lastInsertRowId() const;

private:
    explicit SqliteConnection(sqlite3* database) : database_(database) {}
    Error lastError() const;

    sqlite3* database_;
};

// A transaction that rolls back unless it is committed.
class SqliteTransaction {
public:
    // Begins an immediate transaction (it takes the write lock at once).
    static std::variant<SqliteTransaction, Error> begin(SqliteConnection& connection);

    SqliteTransaction(SqliteTransaction&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr)) {}
    SqliteTransaction& operator=(SqliteTransaction&&) = delete;
    ~SqliteTransaction();

    std::optional<Error> commit();

private:
    explicit SqliteTransaction(SqliteConnection& connection) : connection_(&connection) {}
    SqliteConnection* connection_;  // nullptr once committed or moved from
};

}  // namespace platform

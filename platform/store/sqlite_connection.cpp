/*
 * Wraps SQLite's C handles in owners that can be moved but not copied, and turns its result codes
 * into Error values. SqliteConnection::open yields a connection, prepare() compiles a statement on
 * it, bind() fills the parameters, and step() moves to a row that column() then reads; execute()
 * and scalar() run that path in one call, without binding. A statement borrows the connection's
 * database handle, so it must be destroyed before the connection. SqliteTransaction keeps a
 * pointer to the SqliteConnection object itself, which must therefore not be moved or destroyed
 * until the transaction ends.
 */
#include "platform/store/sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

namespace platform {
namespace {

Error sqliteError(int code, std::string description) {
    return Error{std::string(kSqliteErrorDomain), code, std::move(description)};
}

// Must run right after the failing call: SQLite keeps one current error per connection, and the
// next call on the handle may replace it.
Error errorOf(sqlite3* database) {
    return sqliteError(sqlite3_extended_errcode(database), sqlite3_errmsg(database));
}

}  // namespace

// Leaves the source with a null statement, for which sqlite3_finalize does nothing, so the handle
// is finalized once.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_),
      statement_(std::exchange(other.statement_, nullptr)),
      bindFailure_(other.bindFailure_) {}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

// Keeps only the first failing code, and step() then refuses to run, so a caller can bind a row of
// values without checking each. Bind before the first step(): SQLite rejects a bind on a statement
// that is already running.
void SqliteStatement::bind(int position, const AttributeValue& value) {
    const int result = std::visit(
        [&](const auto& held) -> int {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return sqlite3_bind_null(statement_, position);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, since the caller's
                // string may be gone by the time of step().
                return sqlite3_bind_text64(statement_, position, held.data(), held.size(),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(statement_, position, held);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(statement_, position, held);
            } else if constexpr (std::is_same_v<T, bool>) {
                return sqlite3_bind_int(statement_, position, held ? 1 : 0);
            } else {
                // What remains is the date, stored as its seconds. A new alternative without
                // secondsSince1970 would stop the build here.
                return sqlite3_bind_double(statement_, position, held.secondsSince1970);
            }
        },
        value);
    if (result != SQLITE_OK && bindFailure_ == 0) bindFailure_ = result;
}

std::variant<bool, Error> SqliteStatement::step() {
    // The text comes from the saved code, because calls made since the failed bind may have
    // replaced the connection's current error.
    if (bindFailure_ != 0)
        return sqliteError(bindFailure_,
                           std::string("cannot bind a value: ") + sqlite3_errstr(bindFailure_));
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    return errorOf(database_);
}

std::optional<Error> SqliteStatement::run() {
    auto stepped = step();
    if (auto* error = std::get_if<Error>(&stepped)) return std::move(*error);
    return std::nullopt;
}

AttributeValue SqliteStatement::column(int index, AttributeType type) const {
    // Checked first, since SQLite's typed readers turn NULL into 0 or 0.0, which would look like a
    // stored value.
    if (sqlite3_column_type(statement_, index) == SQLITE_NULL) return std::monostate{};
    switch (type) {
        case AttributeType::text: {
            // The text is fetched before its size: sqlite3_column_text may convert the value to
            // UTF-8, and the size must be that of the converted bytes. The result is copied
            // because the pointer lasts only until the next step or finalize.
            const auto* bytes =
                reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
            return std::string(bytes ? bytes : "", size);
        }
        case AttributeType::real:
            return sqlite3_column_double(statement_, index);
        case AttributeType::integer:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
        case AttributeType::boolean:
            return sqlite3_column_int64(statement_, index) != 0;
        case AttributeType::date:
            return Date{sqlite3_column_double(statement_, index)};
    }
    return std::monostate{};
}

std::variant<SqliteConnection, Error> SqliteConnection::open(const std::filesystem::path& file,
                                                             Mode mode) {
    int flags = SQLITE_OPEN_READWRITE;
    // Without this flag a missing file is an error rather than a new, empty database.
    if (mode == Mode::newFile) flags |= SQLITE_OPEN_CREATE;
    sqlite3* database = nullptr;
    const int result = sqlite3_open_v2(file.c_str(), &database, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and its message must be read
        // before the close. With no handle, the bare code is all there is to describe.
        Error error = database ? errorOf(database) : sqliteError(result, sqlite3_errstr(result));
        sqlite3_close(database);
        return error;
    }
    sqlite3_extended_result_codes(database, 1);
    sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
    return SqliteConnection(database);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : database_(std::exchange(other.database_, nullptr)) {}

SqliteConnection::~SqliteConnection() {
    // Does nothing for the null handle of a moved-from connection. While a statement is still
    // unfinalized, sqlite3_close returns SQLITE_BUSY and leaves the connection open.
    sqlite3_close(database_);
}

std::variant<SqliteStatement, Error> SqliteConnection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed because a string_view need not end in a zero byte. The final nullptr
    // drops SQLite's pointer to the remaining text, so only the first statement in `sql` is
    // compiled.
    if (sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return lastError();
    }
    return SqliteStatement(database_, statement);
}

std::optional<Error> SqliteConnection::execute(std::string_view sql) {
    auto prepared = prepare(sql);
    if (auto* error = std::get_if<Error>(&prepared)) return std::move(*error);
    return std::get<SqliteStatement>(prepared).run();
}

std::variant<AttributeValue, Error> SqliteConnection::scalar(std::string_view sql,
                                                             AttributeType type) {
    auto prepared = prepare(sql);
    if (auto* error = std::get_if<Error>(&prepared)) return std::move(*error);
    auto& statement = std::get<SqliteStatement>(prepared);
    auto stepped = statement.step();
    if (auto* error = std::get_if<Error>(&stepped)) return std::move(*error);
    if (!std::get<bool>(stepped)) return AttributeValue{};
    // The value is copied out here, before the local statement is finalized on return.
    return statement.column(0, type);
}

std::int64_t SqliteConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(database_);
}

Error SqliteConnection::lastError() const {
    return errorOf(database_);
}

std::variant<SqliteTransaction, Error> SqliteTransaction::begin(SqliteConnection& connection) {
    // If another connection holds the write lock, this waits up to the busy timeout, 5 seconds,
    // and then returns the error.
    if (auto error = connection.execute("BEGIN IMMEDIATE")) return std::move(*error);
    return SqliteTransaction(connection);
}

SqliteTransaction::~SqliteTransaction() {
    if (connection_) connection_->execute("ROLLBACK");
}

std::optional<Error> SqliteTransaction::commit() {
    // On failure connection_ stays set, so the destructor still rolls back. After success it is
    // null, so commit() must not be called again.
    if (auto error = connection_->execute("COMMIT")) return error;
    connection_ = nullptr;
    return std::nullopt;
}

}  // namespace platform

/*
 * Opens the fixture's store for a test, and reaches the same file without the store, by raw SQL or
 * as plain bytes, so that a test can prepare or compare what is on disk.
 */
#include "tests/store/store_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace kxtest {

std::unique_ptr<platform::ManagedObjectContext> StoreFixture::launch(
    std::shared_ptr<const platform::ObjectModel> model) const {
    auto opened = open(std::move(model));
    if (auto* error = std::get_if<platform::Error>(&opened)) {
        ADD_FAILURE() << "the store does not open: " << *error;
        return nullptr;
    }
    return std::make_unique<platform::ManagedObjectContext>(
        std::get<std::shared_ptr<platform::PersistentStoreCoordinator>>(opened));
}

std::string runSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    std::string failure;
    if (sqlite3_open(file.c_str(), &database) != SQLITE_OK) {
        // SQLite gives back a handle even when opening fails: the message is read from it, and the
        // close below runs on both paths.
        failure = sqlite3_errmsg(database);
    } else {
        char* message = nullptr;
        if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            failure = message ? message : "failed";
        // The message is SQLite's own allocation. It stays null when the SQL ran, which
        // sqlite3_free accepts.
        sqlite3_free(message);
    }
    sqlite3_close(database);
    return failure;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace kxtest

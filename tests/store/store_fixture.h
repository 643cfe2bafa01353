#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/object_model.h"
#include "platform/store/persistent_store_coordinator.h"
#include "tests/support/temp_folder.h"

namespace kxtest {

// The bookmark entity: a region and its name.
inline std::shared_ptr<const platform::ObjectModel> bookmarkModel() {
    using platform::AttributeType;
    return std::make_shared<platform::ObjectModel>(
        std::vector<platform::EntityDescription>{{"Event",
                                                  {{"lat", AttributeType::real},
                                                   {"lon", AttributeType::real},
                                                   {"latspan", AttributeType::real},
                                                   {"lonspan", AttributeType::real},
                                                   {"name", AttributeType::text}}}});
}

// A store file in a fresh folder, opened as many times as a test needs, like successive
// launches of the program.
class StoreFixture {
    TempFolder folder;

public:
    const std::filesystem::path file = folder / "documents" / "locationDB.sqlite";

    std::variant<std::shared_ptr<platform::PersistentStoreCoordinator>, platform::Error> open(
        std::shared_ptr<const platform::ObjectModel> model = bookmarkModel()) const {
        return platform::PersistentStoreCoordinator::open(std::move(model), file);
    }

    // A context on a newly opened store; the test fails when it does not open.
    std::unique_ptr<platform::ManagedObjectContext> launch(
        std::shared_ptr<const platform::ObjectModel> model = bookmarkModel()) const;
};

// Runs SQL on a file directly, the way another program would; returns SQLite's error text, or
// "" when it ran.
std::string runSql(const std::filesystem::path& file, const std::string& sql);

std::string contentsOf(const std::filesystem::path& file);

}  // namespace kxtest

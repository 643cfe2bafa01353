/*
 * Checks which files and object models a store refuses to open, and that a refusal leaves the disk
 * as it was. Each refused file is a row of a table: its maker puts something at the fixture's
 * path, then the test body takes a snapshot of the folder, opens the store with the default model
 * and checks the error and the folder. Makers run before the snapshot, so whatever they leave
 * behind is part of the starting state. The model tests at the end need no prepared file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>

#include "platform/store/store_error.h"
#include "tests/store/store_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The bookmark model with one attribute more, so that a store made with it differs from what
// open() expects by default in altitude alone.
std::shared_ptr<const ObjectModel> modelWithAltitude() {
    return std::make_shared<ObjectModel>(
        std::vector<EntityDescription>{{"Event",
                                        {{"lat", AttributeType::real},
                                         {"lon", AttributeType::real},
                                         {"latspan", AttributeType::real},
                                         {"lonspan", AttributeType::real},
                                         {"name", AttributeType::text},
                                         {"altitude", AttributeType::real}}}});
}

// Every file in the store's folder and its bytes: what a refused open must leave as it was.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    // A sorted map, so the order in which the folder is listed cannot make two snapshots differ. A
    // file that appears beside the store, such as a journal, shows up as an extra key.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] =
            entry.is_regular_file() ? kxtest::contentsOf(entry.path()) : "(not a file)";
    return contents;
}

// One row: make() puts the file in place, and code and reason are what the refusal must carry.
struct RefusedFile {
    const char* what;
    std::function<void(const kxtest::StoreFixture&)> make;
    StoreErrorCode code;
    const char* reason;  // part of the error's description

    // GoogleTest finds this function by the argument's type and prints the row's description
    // instead of the struct's raw bytes.
    friend void PrintTo(const RefusedFile& file, std::ostream* out) { *out << file.what; }
};

class StoreRefusalTest : public ::testing::TestWithParam<RefusedFile> {
protected:
    kxtest::StoreFixture store;
};

TEST_P(StoreRefusalTest, IsReportedAndLeftByteForByte) {
    // The fixture only names the path, so the folder has to exist before a maker can write into
    // it.
    fs::create_directories(store.file.parent_path());
    GetParam().make(store);
    const auto before = folderContents(store.file.parent_path());

    const auto opened = store.open();
    // This must stop the test on failure, because std::get on the next line throws when the store
    // did open.
    ASSERT_TRUE(std::holds_alternative<Error>(opened));
    const auto& error = std::get<Error>(opened);
    EXPECT_TRUE(isStoreError(error, GetParam().code)) << error;
    EXPECT_NE(error.localizedDescription.find(GetParam().reason), std::string::npos) << error;
    EXPECT_NE(error.localizedDescription.find(store.file.string()), std::string::npos) << error;

    EXPECT_EQ(folderContents(store.file.parent_path()), before);
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// store opens the file.
void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<RefusedFile> refusedFiles() {
    std::vector<RefusedFile> cases = {
        {"text that is not a database",
         [](const auto& store) {
             // These are 4096 + 21 = 4117 bytes without SQLite's header. An empty file would not
             // do, as SQLite takes one for a new database.
             writeBytes(store.file, std::string(4096, 'x') + "bookmarks of long ago");
         },
         StoreErrorCode::cannotOpen, "not a database"},
        {"a folder in the file's place",
         [](const auto& store) { fs::create_directory(store.file); }, StoreErrorCode::cannotOpen,
         "not a regular file"},
        {"another program's database",
         [](const auto& store) {
             // A valid database whose user_version stays at SQLite's default of 0, unlike in the
             // two layout rows below.
             ASSERT_EQ(kxtest::runSql(store.file,
                                      "CREATE TABLE notes (body TEXT); INSERT INTO notes "
                                      "VALUES ('keep me')"),
                       "");
         },
         StoreErrorCode::notAStore, "did not write"},
        {"a store of another object model",
         [](const auto& store) { ASSERT_TRUE(store.launch(modelWithAltitude())); },
         StoreErrorCode::otherModel, "altitude:real"},
        {"a store of a newer layout",
         [](const auto& store) {
             // A real store comes first, so that the layout number is the one thing wrong with the
             // file.
             ASSERT_TRUE(store.launch());
             ASSERT_EQ(kxtest::runSql(store.file, "PRAGMA user_version = 2"), "");
         },
         StoreErrorCode::otherLayout, "layout 2"},
        {"a layout-1 file without the store's record",
         [](const auto& store) {
             // The layout number is the expected one and a table named Event exists, yet the file
             // must still be refused: the number alone does not make it a store.
             ASSERT_EQ(
                 kxtest::runSql(store.file, "CREATE TABLE Event (x); PRAGMA user_version = 1"), "");
         },
         StoreErrorCode::notAStore, "did not write"},
    };
    // Permissions do not hold root back, so an unreadable file can only be made without it.
    if (geteuid() != 0)
        cases.push_back({"a file the user may not read",
                         [](const auto& store) {
                             // The store is complete before its permissions go, so the refusal
                             // comes from them and not from the contents.
                             ASSERT_TRUE(store.launch());
                             fs::permissions(store.file, fs::perms::none);
                         },
                         StoreErrorCode::cannotOpen, "Cannot"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, StoreRefusalTest, ::testing::ValuesIn(refusedFiles()),
                         [](const ::testing::TestParamInfo<RefusedFile>& test) {
                             // GoogleTest wants names of letters, digits and underscores, so "a
                             // folder in the file's place" becomes "afolderinthefilesplace". Names
                             // must also be unique: two descriptions that differ only in spaces or
                             // punctuation would clash. The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (const char* c = test.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(StoreModelTest, NamesThatCannotBeTableOrColumnNamesAreRefusedBeforeAnyFileIsMade) {
    const auto entity = [](std::string name, std::vector<AttributeDescription> attributes) {
        return EntityDescription{std::move(name), std::move(attributes)};
    };
    const AttributeDescription lat{"lat", AttributeType::real};
    // Each model has one thing wrong, paired with text the error must contain. The last two rows
    // hold names that differ only in case, which SQLite treats as the same table or column;
    // "sqlite_master" has the prefix SQLite reserves for itself.
    const std::vector<std::pair<std::vector<EntityDescription>, const char*>> cases = {
        {{}, "no entities"},
        {{entity("Event", {})}, "no attributes"},
        {{entity("Two words", {lat})}, "\"Two words\""},
        {{entity("1st", {lat})}, "\"1st\""},
        {{entity("Event", {{"_id", AttributeType::integer}})}, "\"_id\""},
        {{entity("Event", {{"na\"me", AttributeType::text}})}, "na\"me"},
        {{entity("sqlite_master", {lat})}, "\"sqlite_master\""},
        {{entity("Event", {lat, {"LAT", AttributeType::real}})}, "appears twice"},
        {{entity("Event", {lat}), entity("event", {lat})}, "appears twice"},
    };
    for (const auto& [entities, reason] : cases) {
        SCOPED_TRACE(reason);
        kxtest::StoreFixture store;
        const auto opened = store.open(std::make_shared<ObjectModel>(entities));
        ASSERT_TRUE(std::holds_alternative<Error>(opened));
        const auto& error = std::get<Error>(opened);
        EXPECT_TRUE(isStoreError(error, StoreErrorCode::invalidModel)) << error;
        EXPECT_NE(error.localizedDescription.find(reason), std::string::npos) << error;
        // The folder does not exist before open(), so its absence afterwards shows that the model
        // was refused before anything was made on disk.
        EXPECT_FALSE(fs::exists(store.file.parent_path()));
    }
}

// Entities and attributes are declared in opposite orders, yet both texts come out sorted by name:
// A before B, x before y. The literal also pins the format itself, which a comparison of the two
// models alone would not.
TEST(StoreModelTest, TheVersionTextIgnoresTheOrderOfDeclaration) {
    const ObjectModel one({{"B", {{"y", AttributeType::date}, {"x", AttributeType::boolean}}},
                           {"A", {{"z", AttributeType::integer}}}});
    const ObjectModel two({{"A", {{"z", AttributeType::integer}}},
                           {"B", {{"x", AttributeType::boolean}, {"y", AttributeType::date}}}});
    EXPECT_EQ(one.versionText(), "A{z:integer};B{x:boolean,y:date}");
    EXPECT_EQ(two.versionText(), one.versionText());
}

}  // namespace
}  // namespace platform

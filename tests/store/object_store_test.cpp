/*
 * Checks the object store against real SQLite files. launch() opens the fixture's file and gives a
 * context; objects are inserted, changed or deleted there, save() writes them out, and a further
 * launch() reads them back, so that the comparison is with the file and not with memory. save()
 * returns an error or nothing, so EXPECT_FALSE(context->save()) means that the save worked. Other
 * tests hold the file's lock from a second connection, offer values the model does not accept, or
 * make a save fail part-way.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/foundation/log.h"
#include "platform/store/store_error.h"
#include "tests/store/store_fixture.h"

namespace platform {
namespace {

using Objects = std::vector<std::shared_ptr<ManagedObject>>;

// Filled by position in the tests, so the order of the fields matters: {"London, UK", 51.47,
// -0.43, 0.71, 0.88} sets lat to 51.47 and lonspan to 0.88.
struct Bookmark {
    std::string name;
    double lat, lon, latspan, lonspan;
};

// Leaves the new Event pending in the context; nothing reaches the file until the caller saves.
// The numbers are passed as doubles because an integer would be refused for these attributes.
std::shared_ptr<ManagedObject> insertBookmark(ManagedObjectContext& context,
                                              const Bookmark& bookmark) {
    auto event = context.insertNewObject("Event");
    event->setValue("name", bookmark.name);
    event->setValue("lat", bookmark.lat);
    event->setValue("lon", bookmark.lon);
    event->setValue("latspan", bookmark.latspan);
    event->setValue("lonspan", bookmark.lonspan);
    return event;
}

// Fetches the Events in ascending order of name, pending changes included. A failed fetch is
// recorded as a test failure and gives an empty list, so callers can use the result without
// unpacking it.
Objects fetchByName(ManagedObjectContext& context) {
    auto fetched = context.executeFetchRequest({"Event", {{"name", true}}});
    if (auto* error = std::get_if<Error>(&fetched)) {
        ADD_FAILURE() << "the fetch fails: " << *error;
        return {};
    }
    return std::get<Objects>(fetched);
}

// Keeps the order of the objects, so comparing the names checks the sorting as well.
std::vector<std::string> namesOf(const Objects& objects) {
    std::vector<std::string> names;
    for (const auto& object : objects)
        names.push_back(object->get<std::string>("name"));
    return names;
}

class ObjectStoreTest : public ::testing::Test {
protected:
    kxtest::StoreFixture store;
};

TEST_F(ObjectStoreTest, FirstOpenCreatesTheFileAndItsFolderWithNoObjects) {
    auto context = store.launch();
    ASSERT_TRUE(context);
    EXPECT_TRUE(std::filesystem::is_regular_file(store.file));
    EXPECT_TRUE(fetchByName(*context).empty());
    EXPECT_FALSE(context->hasChanges());
    // Saving with nothing to write is a success, not an error.
    EXPECT_FALSE(context->save());
}

TEST_F(ObjectStoreTest, AZeroByteFileCountsAsANewStore) {
    // No launch has made the folder yet, and an ofstream does not create folders.
    std::filesystem::create_directories(store.file.parent_path());
    std::ofstream(store.file).close();
    auto context = store.launch();
    ASSERT_TRUE(context);
    insertBookmark(*context, {"London, UK", 51.47, -0.43, 0.71, 0.88});
    EXPECT_FALSE(context->save());
    EXPECT_EQ(namesOf(fetchByName(*store.launch())), std::vector<std::string>{"London, UK"});
}

TEST_F(ObjectStoreTest, SavedObjectsComeBackSortedAtTheNextLaunch) {
    {
        auto context = store.launch();
        insertBookmark(*context, {"Melbourne, Australia", -38.109, 144.822, 7.18, 7.03});
        insertBookmark(*context, {"London, UK", 51.47, -0.43, 0.71, 0.88});
        insertBookmark(*context, {"Amsterdam, Netherlands", 52.25, 4.75, 0.7, 0.88});
        // Shares its name with an earlier row but not its numbers, so the two can be told apart
        // after sorting: events[1] must have lat 51.47 and events[2] latspan 3.
        insertBookmark(*context, {"London, UK", 1, 2, 3, 4});
        EXPECT_TRUE(context->hasChanges());
        EXPECT_FALSE(context->save());
        EXPECT_FALSE(context->hasChanges());
    }
    auto context = store.launch();
    const auto events = fetchByName(*context);
    // Equal names sort next to each other, in the order they were stored.
    EXPECT_EQ(namesOf(events), (std::vector<std::string>{"Amsterdam, Netherlands", "London, UK",
                                                         "London, UK", "Melbourne, Australia"}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1]->get<double>("lat"), 51.47);
    EXPECT_EQ(events[1]->get<double>("lon"), -0.43);
    EXPECT_EQ(events[2]->get<double>("latspan"), 3.0);
    EXPECT_EQ(events[3]->get<double>("lonspan"), 7.03);
    EXPECT_EQ(events[0]->entityName(), "Event");

    // The false asks for descending order. Amsterdam's 52.25 is the highest lat, just ahead of
    // London's 51.47.
    auto descending = context->executeFetchRequest({"Event", {{"lat", false}}});
    ASSERT_TRUE(std::holds_alternative<Objects>(descending));
    EXPECT_EQ(std::get<Objects>(descending).front()->get<std::string>("name"),
              "Amsterdam, Netherlands");
}

// Another program (here another connection) holds the file's lock for a moment, as a second
// copy of the program opening the same store would: the open and the save wait for it.
TEST_F(ObjectStoreTest, AStoreLockedForAMomentIsWaitedFor) {
    {
        auto context = store.launch();
        insertBookmark(*context, {"Home", 51.5, -0.1, 1, 1});
        ASSERT_FALSE(context->save());
    }
    for (const char* step : {"open", "save"}) {
        SCOPED_TRACE(step);
        // For "save" the store is opened before the lock is taken, so that only the save meets it;
        // for "open" the opening itself has to wait.
        auto context = std::string_view(step) == "save" ? store.launch() : nullptr;
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(store.file.c_str(), &other), SQLITE_OK);
        // EXCLUSIVE takes the lock at once; a plain BEGIN would take none until its first read or
        // write.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The release needs a thread of its own, because this one will be blocked inside the open
        // or the save.
        std::thread releasing([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        if (context) {
            insertBookmark(*context, {"Work", 52.2, 0.1, 1, 1});
            EXPECT_EQ(context->save(), std::nullopt);
        } else {
            const auto opened = store.open();
            EXPECT_TRUE(std::holds_alternative<std::shared_ptr<PersistentStoreCoordinator>>(opened))
                << std::get<Error>(opened);
        }
        // The thread still uses the connection for its COMMIT, so it has to end before the
        // connection is closed.
        releasing.join();
        sqlite3_close(other);
    }
    EXPECT_EQ(namesOf(fetchByName(*store.launch())), (std::vector<std::string>{"Home", "Work"}));
}

TEST_F(ObjectStoreTest, DeletionAndChangesAreWrittenBySave) {
    {
        auto context = store.launch();
        for (const char* name : {"A", "B", "C"})
            insertBookmark(*context, {name, 1, 2, 3, 4});
        ASSERT_FALSE(context->save());
    }
    {
        auto context = store.launch();
        auto events = fetchByName(*context);
        // The list is sorted A, B, C, so this deletes B, and events[2] below is C.
        context->deleteObject(events[1]);
        EXPECT_TRUE(events[1]->isDeleted());
        events[2]->setValue("lat", 9.5);
        EXPECT_TRUE(context->hasChanges());
        // A pending deletion is already hidden from fetches, before the save has removed the row.
        EXPECT_EQ(namesOf(fetchByName(*context)), (std::vector<std::string>{"A", "C"}));
        EXPECT_FALSE(context->save());
        EXPECT_FALSE(context->hasChanges());
    }
    // The objects are held by shared pointers and are read below after the pointer to the context
    // has gone.
    const auto events = fetchByName(*store.launch());
    EXPECT_EQ(namesOf(events), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(events[1]->get<double>("lat"), 9.5);
}

TEST_F(ObjectStoreTest, AStoredRowIsOneObjectWithItsUnsavedChanges) {
    auto context = store.launch();
    insertBookmark(*context, {"Home", 1, 2, 3, 4});
    ASSERT_FALSE(context->save());
    const auto first = fetchByName(*context);
    first[0]->setValue("name", "Renamed");
    const auto second = fetchByName(*context);
    ASSERT_EQ(second.size(), 1u);
    // Compares the pointers, not the contents: the second fetch must hand out the object already
    // in use. A new one built from the row would miss the unsaved name.
    EXPECT_EQ(second[0], first[0]);
    EXPECT_EQ(second[0]->get<std::string>("name"), "Renamed");
}

TEST_F(ObjectStoreTest, FetchSortsUnsavedInsertsAmongStoredObjects) {
    auto context = store.launch();
    insertBookmark(*context, {"B", 1, 2, 3, 4});
    ASSERT_FALSE(context->save());
    auto pending = insertBookmark(*context, {"A", 1, 2, 3, 4});
    EXPECT_TRUE(pending->isInserted());
    EXPECT_EQ(namesOf(fetchByName(*context)), (std::vector<std::string>{"A", "B"}));
    // Deleting an object that was never saved merely takes back its insert, so no change is left
    // to write.
    context->deleteObject(pending);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(namesOf(fetchByName(*context)), std::vector<std::string>{"B"});
}

TEST_F(ObjectStoreTest, TextIsStoredByteForByte) {
    // Quotes, SQL fragments and parameter markers would alter a statement if the text were pasted
    // into it. The length 12 counts 6 letters, the zero byte and 5 more letters; without it the
    // string would end at the zero byte.
    const std::vector<std::string> texts = {
        "",
        "O'Hare",
        "\"quoted\" and 'single'",
        "'); DROP TABLE \"Event\"; --",
        "x' OR '1'='1",
        "?1 ?2 :name @name $name %s %@",
        std::string("before\0after", 12),
        "Zürich, Schweiz 北京 ✈",
        "line\nbreak\ttab\\backslash",
    };
    {
        auto context = store.launch();
        for (const auto& text : texts)
            insertBookmark(*context, {text, 0, 0, 0, 0});
        ASSERT_FALSE(context->save());
    }
    auto stored = namesOf(fetchByName(*store.launch()));
    auto expected = texts;
    // The fetch comes back in order of name, so the expected list needs the same order.
    // std::string compares byte by byte, and the lists match only if the store does so too.
    std::ranges::sort(expected);
    EXPECT_EQ(stored, expected);
}

TEST_F(ObjectStoreTest, EveryAttributeTypeRoundTrips) {
    // Replaces the fixture's usual model, so both launches below have to be given it.
    const auto model = std::make_shared<ObjectModel>(std::vector<EntityDescription>{
        {"Sample",
         {{"order", AttributeType::integer},  // an SQL keyword, which the store quotes
          {"text", AttributeType::text},
          {"real", AttributeType::real},
          {"flag", AttributeType::boolean},
          {"when", AttributeType::date}}}});
    struct Row {
        std::int64_t order;
        AttributeValue text, real, flag, when;
    };
    // The second row has no values apart from its order, and must come back that way, not as 0,
    // false or the empty text that the third row holds. The largest integer would change if it
    // passed through a double, and two of the dates would change if they lost their fractions.
    const std::vector<Row> rows = {
        {1, "a", 0.1, true, Date{1'700'000'000.25}},
        {2, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}},
        {3, "", -2.5e-300, false, Date{-1.5}},
        {std::numeric_limits<std::int64_t>::max(), "z", std::numeric_limits<double>::max(), false,
         Date{0}},
        {std::numeric_limits<std::int64_t>::min(), "m", std::numeric_limits<double>::lowest(), true,
         Date{4'102'444'800.0}},
    };
    {
        auto context = store.launch(model);
        for (const auto& row : rows) {
            auto sample = context->insertNewObject("Sample");
            EXPECT_TRUE(sample->setValue("order", row.order));
            EXPECT_TRUE(sample->setValue("text", row.text));
            EXPECT_TRUE(sample->setValue("real", row.real));
            EXPECT_TRUE(sample->setValue("flag", row.flag));
            EXPECT_TRUE(sample->setValue("when", row.when));
        }
        ASSERT_FALSE(context->save());
    }
    auto context = store.launch(model);
    // No sort key is given, so the comparison by index below relies on the rows coming back in the
    // order they were inserted.
    auto fetched = context->executeFetchRequest({"Sample", {}});
    ASSERT_TRUE(std::holds_alternative<Objects>(fetched));
    const auto& samples = std::get<Objects>(fetched);
    ASSERT_EQ(samples.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(samples[i]->get<std::int64_t>("order"), rows[i].order);
        // value() gives the variant, so the kind of value is compared along with its content, and
        // an absent value equals only monostate.
        EXPECT_EQ(samples[i]->value("text"), rows[i].text);
        EXPECT_EQ(samples[i]->value("real"), rows[i].real);
        EXPECT_EQ(samples[i]->value("flag"), rows[i].flag);
        EXPECT_EQ(samples[i]->value("when"), rows[i].when);
    }
}

TEST_F(ObjectStoreTest, ValuesOfAnotherTypeOrForNoAttributeAreRefusedAndLogged) {
    auto context = store.launch();
    auto event = insertBookmark(*context, {"Kept", 1, 2, 3, 4});
    // Started after the insert, so that it holds only what the refused calls below log.
    LogCapture log;
    EXPECT_FALSE(event->setValue("name", 3.0));
    // An integer is not converted for a real attribute, even where the number would fit exactly.
    EXPECT_FALSE(event->setValue("lat", std::int64_t{3}));
    EXPECT_FALSE(event->setValue("altitude", 3.0));
    EXPECT_EQ(event->get<std::string>("name"), "Kept");
    EXPECT_EQ(event->get<double>("lat"), 1.0);
    EXPECT_TRUE(log.contains("entity Event has no attribute \"altitude\""));
    // One for name and one for lat; the unknown altitude has a message of its own.
    EXPECT_EQ(log.count("a value of another type"), 2u);
    EXPECT_EQ(event->get<double>("name", -1.0), -1.0);  // the wrong type reads as absent
}

TEST_F(ObjectStoreTest, FetchAndInsertNameWhatTheModelLacks) {
    auto context = store.launch();
    auto noEntity = context->executeFetchRequest({"Airport", {}});
    ASSERT_TRUE(std::holds_alternative<Error>(noEntity));
    EXPECT_TRUE(isStoreError(std::get<Error>(noEntity), StoreErrorCode::unknownEntity));
    auto noKey = context->executeFetchRequest({"Event", {{"altitude", true}}});
    ASSERT_TRUE(std::holds_alternative<Error>(noKey));
    EXPECT_TRUE(isStoreError(std::get<Error>(noKey), StoreErrorCode::unknownAttribute));

    LogCapture log;
    // A fetch reports an unknown entity through its Error, but an insert has only its pointer to
    // return, so it gives null and logs the reason. Nothing may be left pending.
    EXPECT_EQ(context->insertNewObject("Airport"), nullptr);
    EXPECT_TRUE(log.contains("no entity \"Airport\""));
    EXPECT_FALSE(context->hasChanges());
}

// Another program's trigger refuses some rows, so a save fails part-way through.
class FailedSaveTest : public ObjectStoreTest {
protected:
    void SetUp() override {
        // The first launch creates the Event table, which must exist before a trigger can be put
        // on it.
        ASSERT_TRUE(store.launch());
        // RAISE(ABORT) undoes only the refused statement and leaves the transaction open, so an
        // earlier insert disappears only if the save rolls it back.
        ASSERT_EQ(kxtest::runSql(store.file,
                                 "CREATE TRIGGER refuse BEFORE INSERT ON Event WHEN NEW.name = "
                                 "'refused' BEGIN SELECT RAISE(ABORT, 'row refused'); END"),
                  "");
    }
};

TEST_F(FailedSaveTest, WritesNothingAndKeepsEveryChangeForTheNextSave) {
    auto context = store.launch();
    // Added before the refused row, and acceptable to the trigger, so it shows whether a failed
    // save leaves part of its work in the file.
    insertBookmark(*context, {"first", 1, 2, 3, 4});
    auto refused = insertBookmark(*context, {"refused", 1, 2, 3, 4});
    const auto error = context->save();
    ASSERT_TRUE(error);
    EXPECT_TRUE(isStoreError(*error, StoreErrorCode::saveFailed)) << *error;
    EXPECT_NE(error->localizedDescription.find("row refused"), std::string::npos);
    EXPECT_NE(error->localizedDescription.find(store.file.string()), std::string::npos);

    EXPECT_TRUE(fetchByName(*store.launch()).empty());  // the first insert was rolled back too
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(refused->isInserted());

    // The object is still waiting to be inserted, so a new name is enough to get it past the
    // trigger. The next save then writes both rows, each of them once.
    refused->setValue("name", "second");
    EXPECT_FALSE(context->save());
    EXPECT_EQ(namesOf(fetchByName(*store.launch())), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace platform

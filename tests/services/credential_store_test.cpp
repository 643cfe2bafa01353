// The credential stores: the Secret Service against a fake on a private bus, and the file that
// stands in for it where none answers.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "platform/foundation/log.h"
#include "platform/services/credential_file.h"
#include "platform/services/secret_service_store.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// Appears nowhere else, so finding it in a log line means that a store wrote it there.
constexpr const char* kToken = "EAAB-secret-token-value";

// The mask drops the file type and keeps the permissions with the setuid, setgid and sticky bits,
// so comparing with 0600 is exact. If stat() fails, the zeroed status gives 0.
mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The stream closes at the end of the statement. The folder must exist already, since ofstream
// creates none.
void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

bool loggedAnywhere(const LogCapture& log, std::string_view secret) {
    for (const auto& line : log.lines())
        if (line.find(secret) != std::string::npos) return true;
    return false;
}

// --- The file -----------------------------------------------------------------------------

class CredentialFileTest : public testing::Test {
protected:
    // The order matters: each of the first three members is built from the one before. The "data"
    // folder does not exist yet, so the first save has to create it.
    kxtest::TempFolder folder;
    std::filesystem::path file = folder / "data" / "credentials.json";
    CredentialFile store{file};
    LogCapture log;
};

TEST_F(CredentialFileTest, KeepsEachValueUnderItsKeyInAFileOfTheUsersAlone) {
    // A file that does not exist counts as an empty store, not as a failure.
    EXPECT_EQ(store.find("FBAccessTokenKey"), std::nullopt);
    ASSERT_TRUE(store.save("FBAccessTokenKey", kToken));
    EXPECT_EQ(modeOf(file), 0600u);
    ASSERT_TRUE(store.save("FBExpirationDateKey", "1700000000.5"));
    // Saving under a key already in use replaces its value and leaves the other keys as they were.
    ASSERT_TRUE(store.save("FBAccessTokenKey", "replaced"));
    EXPECT_EQ(store.find("FBAccessTokenKey"), "replaced");
    EXPECT_EQ(store.find("FBExpirationDateKey"), "1700000000.5");

    // Another store on the same file, as the next run has, finds what this one kept.
    CredentialFile nextRun(file);
    ASSERT_TRUE(nextRun.remove("FBAccessTokenKey"));
    // The first store sees a removal made through the second, so it goes by the file and not by
    // values remembered in memory.
    EXPECT_EQ(store.find("FBAccessTokenKey"), std::nullopt);
    EXPECT_EQ(store.find("FBExpirationDateKey"), "1700000000.5");
    EXPECT_TRUE(store.remove("FBAccessTokenKey"));  // nothing left to remove
    EXPECT_EQ(modeOf(file), 0600u);
    // Each change replaced the file whole: no temporary file stays beside it.
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"credentials.json"});
    EXPECT_FALSE(loggedAnywhere(log, kToken));
}

TEST_F(CredentialFileTest, AFileThatOthersMayReadIsMadeTheUsersAloneAgain) {
    ASSERT_TRUE(store.save("FBAccessTokenKey", kToken));
    // 0644 lets the group and everybody else read the file.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // The lookup still succeeds, and narrows the mode back to 0600 on the way.
    EXPECT_EQ(store.find("FBAccessTokenKey"), kToken);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(log.count("could be read by others"), 1u);
}

TEST_F(CredentialFileTest, AnUnusableFileIsSetAsideAndCountsAsEmpty) {
    // Each text fails at a later step: the first does not parse, the second parses to an array,
    // and the third is an object whose value is a number.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"not JSON", "{\"FBAccessTokenKey\": "},
        {"not an object", "[\"FBAccessTokenKey\"]"},
        {"a value that is no text", "{\"FBAccessTokenKey\": 5}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the listing below shows what became of this one file.
        kxtest::TempFolder own;
        const auto path = own / "credentials.json";
        write(path, c.text);
        CredentialFile damaged(path);
        LogCapture caseLog;
        EXPECT_EQ(damaged.find("FBAccessTokenKey"), std::nullopt);
        EXPECT_EQ(caseLog.count("is unusable"), 1u);
        const auto names = namesIn(own.path());
        ASSERT_EQ(names.size(), 1u);
        // Only the start of the name is compared, because the suffix is not fixed. The damaged
        // text is renamed, not deleted.
        EXPECT_TRUE(names[0].starts_with("credentials.json.corrupt-")) << names[0];
        // The next save starts a new file.
        ASSERT_TRUE(damaged.save("FBAccessTokenKey", kToken));
        EXPECT_EQ(damaged.find("FBAccessTokenKey"), kToken);
    }
}

// --- The choice between the two -----------------------------------------------------------

TEST(CredentialStoreChoiceTest, TheFileServesOnlyWhereNoSecretServiceAnswers) {
    kxtest::TempFolder folder;
    const auto file = folder / "credentials.json";
    {
        LogCapture log;
        // Takes the result of opening the Secret Service, here an error, whose description the log
        // line repeats in brackets.
        auto store = chooseCredentialStore(
            Error{"org.freedesktop.DBus.Error.ServiceUnknown", 2, "nothing owns the name"}, file);
        ASSERT_TRUE(dynamic_cast<CredentialFile*>(store.get()));
        EXPECT_EQ(log.count("Credentials are kept in " + file.string() +
                            ", readable by this user alone: no Secret Service answers (nothing "
                            "owns the name)"),
                  1u);
    }
    {
        LogCapture log;
        // A file store plays the desktop's one, which spares the test a bus: the choice must hand
        // back whatever store it is given.
        const auto desktop = std::make_shared<CredentialFile>(folder / "stand-in");
        // The conversion gives the pointer type that opening the Secret Service yields. Equal
        // pointers show that the same object comes back, not a new file store.
        EXPECT_EQ(chooseCredentialStore(std::shared_ptr<CredentialStore>(desktop), file), desktop);
        EXPECT_EQ(log.count("Credentials are kept in the desktop's Secret Service"), 1u);
    }
}

// --- The Secret Service -------------------------------------------------------------------

class SecretServiceStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp() keeps the test body from running and returns before the environment
        // is changed.
        if (!bus.available()) GTEST_SKIP() << bus.whyNot();
        // The store takes the session bus that the environment names.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    }

    // Starts the fake before connecting, because a bus on which nobody owns the name does not
    // open. `parameters` is JSON for the fake. On an error the result is null, so callers assert
    // on it first.
    std::shared_ptr<CredentialStore> open(const std::string& parameters = "{}") {
        EXPECT_TRUE(bus.startFake(kxtest::fakesFolder() + "/secret_service.py",
                                  "org.freedesktop.secrets", parameters));
        auto opened = SecretServiceStore::onSessionBus(kNaming);
        if (auto* error = std::get_if<Error>(&opened)) {
            ADD_FAILURE() << *error;
            return nullptr;
        }
        return std::get<std::shared_ptr<CredentialStore>>(opened);
    }

    // What the fake service holds: each item's key with its secret.
    std::map<std::string, std::string> stored() {
        // Asks the fake over another connection, so the answer shows what the service holds and
        // not what the store believes.
        auto reply =
            bus.connect()->call({"org.freedesktop.secrets", "/org/freedesktop/secrets",
                                 "org.freedesktop.DBus.Mock", "Stored", nullptr, "(a{ss})"});
        std::map<std::string, std::string> items;
        if (!std::holds_alternative<Variant>(reply)) {
            ADD_FAILURE() << std::get<Error>(reply);
            return items;
        }
        GVariantIter* iter = nullptr;
        g_variant_get(std::get<Variant>(reply).get(), "(a{ss})", &iter);
        const char* key = nullptr;
        const char* secret = nullptr;
        // The & in the format borrows both strings from the reply instead of copying them, so they
        // are not freed here; assigning to the map makes the copies that outlive the reply.
        while (g_variant_iter_next(iter, "{&s&s}", &key, &secret))
            items[key] = secret;
        // The iterator was allocated by g_variant_get() and belongs to the caller.
        g_variant_iter_free(iter);
        return items;
    }

    const SecretServiceStore::Naming kNaming{"com.quillane.kestrix.Credential", "Kestrix"};
    kxtest::PrivateBus bus;
    LogCapture log;
};

TEST_F(SecretServiceStoreTest, KeepsEachValueAsAnItemOfTheService) {
    const auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->find("FBAccessTokenKey"), std::nullopt);
    ASSERT_TRUE(store->save("FBAccessTokenKey", kToken));
    ASSERT_TRUE(store->save("FBExpirationDateKey", "1700000000.5"));
    ASSERT_TRUE(store->save("FBAccessTokenKey", "replaced"));
    EXPECT_EQ(stored(),
              (std::map<std::string, std::string>{{"FBAccessTokenKey", "replaced"},
                                                  {"FBExpirationDateKey", "1700000000.5"}}));
    EXPECT_EQ(store->find("FBAccessTokenKey"), "replaced");

    ASSERT_TRUE(store->remove("FBAccessTokenKey"));
    // Removing what is already gone counts as success, as it does for the file.
    EXPECT_TRUE(store->remove("FBAccessTokenKey"));
    EXPECT_EQ(store->find("FBAccessTokenKey"), std::nullopt);
    EXPECT_EQ(stored(),
              (std::map<std::string, std::string>{{"FBExpirationDateKey", "1700000000.5"}}));
    EXPECT_FALSE(loggedAnywhere(log, kToken));
}

TEST_F(SecretServiceStoreTest, AServiceThatFailsIsLoggedWithoutTheSecret) {
    // The fake still starts and the store still opens; it is the later calls that fail.
    const auto store = open(R"({"fail": true})");
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->save("FBAccessTokenKey", kToken));
    // A failed lookup looks to the caller like a missing value; only the log tells the two apart.
    EXPECT_EQ(store->find("FBAccessTokenKey"), std::nullopt);
    EXPECT_FALSE(store->remove("FBAccessTokenKey"));
    // The messages name the key, which is enough to find the trouble, and leave out the value.
    EXPECT_EQ(log.count("Secret Service: cannot store FBAccessTokenKey"), 1u);
    EXPECT_EQ(log.count("Secret Service: cannot look up FBAccessTokenKey"), 1u);
    EXPECT_EQ(log.count("Secret Service: cannot remove FBAccessTokenKey"), 1u);
    EXPECT_FALSE(loggedAnywhere(log, kToken));
}

TEST_F(SecretServiceStoreTest, ABusWithoutTheServiceDoesNotOpen) {
    // No fake was started. SetUp() has pointed the session address at the private bus, so a real
    // Secret Service on the desktop cannot answer instead.
    const auto opened = SecretServiceStore::onSessionBus(kNaming);
    ASSERT_TRUE(std::holds_alternative<Error>(opened));
    // The description must say something, because chooseCredentialStore() puts it into its log
    // line.
    EXPECT_FALSE(std::get<Error>(opened).localizedDescription.empty());
}

}  // namespace
}  // namespace platform

/*
 * Tests UserDefaults against real files in temporary folders. The constructor reads the file,
 * setters change the values in memory, and synchronize writes them out; a second object on the
 * same path then shows what reached the disk. Much of the rest is about failure: a write that
 * cannot finish must leave the old file whole, and a file that cannot be used is renamed so that
 * its content is kept while the values start empty. LogCapture shows that such events are
 * reported, and folder listings show which files are left.
 */
#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/foundation/log.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged; a file that cannot be opened gives an empty text.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator has no defined order, so the names are sorted to compare with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

class UserDefaultsTest : public ::testing::Test {
protected:
    kxtest::TempFolder folder;
    // Built from folder, which therefore has to be declared first. The config folder is not made
    // here, so a first save has to create it.
    const fs::path file = folder / "config" / "defaults.json";
};

// Numbers and booleans read as zero and false when the key is absent, so only hasKey tells that
// apart from a stored zero; texts and lists read as an empty optional.
TEST_F(UserDefaultsTest, AbsentKeyReadsAsNothing) {
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.hasKey("kMoveShips"));
    EXPECT_EQ(defaults.integerForKey("kMoveShips"), 0);
    EXPECT_EQ(defaults.floatForKey("ksHomeLat"), 0.0);
    EXPECT_FALSE(defaults.boolForKey("ksHomeLocation"));
    EXPECT_EQ(defaults.stringForKey("ksIDEmail"), std::nullopt);
    EXPECT_EQ(defaults.stringArrayForKey("prevStartupVersions"), std::nullopt);
}

TEST_F(UserDefaultsTest, ReadsOneKindAsAnother) {
    using Texts = std::vector<std::string>;
    // One stored value and what each getter must then return for it, in the order of the checks
    // below.
    struct Case {
        const char* what;
        std::function<void(UserDefaults&)> store;
        std::int64_t integer;
        double number;
        bool boolean;
        std::optional<std::string> text;
        std::optional<Texts> texts;
    };
    // Floats lose their fraction towards zero as integers, so -2.9 gives -2, and 1e30 stops at
    // INT64_MAX. 16777217 is 2^24 + 1, which a float cannot hold, so it reads as 16777216.
    // Anything but zero is true, so 0.25 is true though its integer is 0, and NaN is true as well.
    // The text "7" is not parsed as a number.
    const Case cases[] = {
        {"integer 0", [](auto& d) { d.setInteger("k", 0); }, 0, 0.0, false, {}, {}},
        {"integer -2", [](auto& d) { d.setInteger("k", -2); }, -2, -2.0, true, {}, {}},
        {"integer beyond float precision",
         [](auto& d) { d.setInteger("k", 16777217); },
         16777217,
         16777216.0,
         true,
         {},
         {}},
        {"float 2.9", [](auto& d) { d.setFloat("k", 2.9f); }, 2, double(2.9f), true, {}, {}},
        {"float -2.9", [](auto& d) { d.setFloat("k", -2.9f); }, -2, double(-2.9f), true, {}, {}},
        {"float 0.25", [](auto& d) { d.setFloat("k", 0.25f); }, 0, 0.25, true, {}, {}},
        {"float 1e30",
         [](auto& d) { d.setFloat("k", 1e30f); },
         INT64_MAX,
         double(1e30f),
         true,
         {},
         {}},
        {"float NaN",
         [](auto& d) { d.setFloat("k", std::nanf("")); },
         0,
         std::nan(""),
         true,
         {},
         {}},
        {"true", [](auto& d) { d.setBool("k", true); }, 1, 1.0, true, {}, {}},
        {"false", [](auto& d) { d.setBool("k", false); }, 0, 0.0, false, {}, {}},
        {"text 7", [](auto& d) { d.setString("k", "7"); }, 0, 0.0, false, "7", {}},
        {"texts", [](auto& d) { d.setStringArray("k", {"1"}); }, 0, 0.0, false, {}, Texts{"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefaults defaults(file);
        c.store(defaults);
        EXPECT_TRUE(defaults.hasKey("k"));
        EXPECT_EQ(defaults.integerForKey("k"), c.integer);
        // NaN equals nothing, not even itself, so EXPECT_EQ would fail on a correct result.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(defaults.floatForKey("k")));
        } else {
            EXPECT_EQ(defaults.floatForKey("k"), c.number);
        }
        EXPECT_EQ(defaults.boolForKey("k"), c.boolean);
        EXPECT_EQ(defaults.stringForKey("k"), c.text);
        EXPECT_EQ(defaults.stringArrayForKey("k"), c.texts);
    }
}

TEST_F(UserDefaultsTest, EveryKindSurvivesTheFile) {
    const std::string text = "two\nlines, \"quoted\", caf\xc3\xa9, \xe6\x97\xa5\xe6\x9c\xac";
    {
        UserDefaults defaults(file);
        defaults.setInteger("kMapType", 7);
        defaults.setInteger("big", INT64_MIN);
        defaults.setFloat("ksHomeLat", 51.47f);
        defaults.setBool("ksHomeLocation", true);
        defaults.setString("ksIDEmail", text);
        defaults.setStringArray("prevStartupVersions", {"1.0.0", "", text});
        // Set and removed before the save, so the key must not appear in the file.
        defaults.setInteger("gone", 1);
        defaults.remove("gone");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.integerForKey("kMapType"), 7);
    EXPECT_EQ(reloaded.integerForKey("big"), INT64_MIN);
    EXPECT_EQ(reloaded.floatForKey("ksHomeLat"), double(51.47f));
    EXPECT_TRUE(reloaded.boolForKey("ksHomeLocation"));
    EXPECT_EQ(reloaded.stringForKey("ksIDEmail"), text);
    EXPECT_EQ(reloaded.stringArrayForKey("prevStartupVersions"),
              (std::vector<std::string>{"1.0.0", "", text}));
    EXPECT_FALSE(reloaded.hasKey("gone"));
    // The save must leave no temporary file beside the finished one.
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"defaults.json"});
}

TEST_F(UserDefaultsTest, LeavesAnUnchangedFileAlone) {
    const std::string handWritten = "{ \"kMoveShips\" : 1 }";
    writeFile(file, handWritten);
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.synchronize());
    // Compared byte for byte: without a changed value, synchronize succeeds but must not rewrite
    // or reformat the file.
    EXPECT_EQ(contentsOf(file), handWritten);
}

// Caps the size of files this process may write, so that writing the defaults fails part-way,
// as on a full disk; the limit is lifted again when the object goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process, so it is ignored before the limit takes effect.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // write() then fails with EFBIG instead
        rlimit limit = saved_;
        // Only the soft limit is lowered; the hard one stays as it was, so the destructor can
        // raise the soft limit again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in reverse order, so the signal is still ignored while the limit is in force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    // A copy would restore the limit and the signal handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
};

TEST_F(UserDefaultsTest, FailedWriteKeepsTheOldFileWhole) {
    UserDefaults defaults(file);
    defaults.setInteger("kMoveShips", 1);
    ASSERT_TRUE(defaults.synchronize());
    const std::string before = contentsOf(file);

    // Makes the new content far larger than the limit below, which leaves only 16 bytes more than
    // the old file needs.
    defaults.setString("ksIDEmail", std::string(4096, 'x'));
    {
        FileSizeLimit limit(before.size() + 16);
        LogCapture log;
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_EQ(log.count("Could not write the user defaults"), 1u);
    }
    EXPECT_EQ(contentsOf(file), before);
    // The half-written temporary file must be gone as well.
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"defaults.json"});

    // The values stayed in memory, so the next write stores them.
    ASSERT_TRUE(defaults.synchronize());
    // A fresh object reads the file, so this shows that the retry reached the disk.
    EXPECT_EQ(UserDefaults(file).stringForKey("ksIDEmail"), std::string(4096, 'x'));
}

TEST_F(UserDefaultsTest, FolderThatCannotBeMadeFailsTheWrite) {
    // An ordinary file now has the folder's name, so the folder cannot be created and the save has
    // nowhere to write.
    writeFile(folder / "config", "a file where the folder should be");
    UserDefaults defaults(file);
    defaults.setBool("ksHomeLocation", true);
    LogCapture log;
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(log.count("Could not write the user defaults"), 1u);
    // The failed save must not lose the value in memory.
    EXPECT_TRUE(defaults.boolForKey("ksHomeLocation"));
}

TEST_F(UserDefaultsTest, UnusableFileIsSetAsideAndTheValuesStartEmpty) {
    // An empty file, text that is not JSON, a null, which the format has no kind for, and an
    // object cut off before its closing brace.
    const char* const contents[] = {"", "not json", "{\"kMoveShips\": null}", "{\"kMoveShips\": 1"};
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        // A folder for each case, so that the file counts below start from nothing.
        kxtest::TempFolder scratch;
        const fs::path path = scratch / "defaults.json";
        writeFile(path, text);

        LogCapture log;
        UserDefaults defaults(path);
        // Exactly one line in total, so the problem is reported once and nothing else is logged.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("is unusable"), 1u);
        EXPECT_FALSE(defaults.hasKey("kMoveShips"));

        const auto names = namesIn(scratch.path());
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests the prefix; the rest of
        // the name varies.
        EXPECT_EQ(names[0].rfind("defaults.json.corrupt-", 0), 0u) << names[0];
        // The content is kept as it was, so the user's text is not lost.
        EXPECT_EQ(contentsOf(scratch / names[0]), text);

        defaults.setInteger("kMoveShips", 1);
        ASSERT_TRUE(defaults.synchronize());
        // The save creates a new defaults.json and leaves the file set aside in place.
        EXPECT_EQ(namesIn(scratch.path()).size(), 2u);
    }
}

TEST_F(UserDefaultsTest, UnreadableFileIsSetAside) {
    // The last part of the path becomes a folder too, so a directory stands where defaults.json
    // should be.
    fs::create_directories(file);  // a folder cannot be read as a file
    LogCapture log;
    UserDefaults defaults(file);
    EXPECT_EQ(log.count("is unusable"), 1u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(namesIn(file.parent_path()).size(), 1u);
}

// Whatever stands in the file's place, the start neither hangs nor reads without end: anything
// but a regular file of a sane size is set aside, and only its name moves.
TEST_F(UserDefaultsTest, OnlyARegularFileOfASaneSizeIsRead) {
    // Opening a FIFO for reading can block until a writer comes, and /dev/zero never ends, so the
    // kind has to be checked before any read. The large file has 8 bytes around its text, so
    // kMaxFileBytes - 7 letters make it one byte too large.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "(not a regular file)"},
        {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         "(not a regular file)"},
        {"a file one byte too large",
         [](const fs::path& path) {
             writeFile(path,
                       "{\"a\":\"" + std::string(UserDefaults::kMaxFileBytes - 7, 'x') + "\"}");
         },
         "(larger than 4194304 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kxtest::TempFolder scratch;
        const fs::path path = scratch / "defaults.json";
        c.make(path);
        LogCapture log;
        UserDefaults defaults(path);
        // The log is checked for being empty first, because the message is built from its first
        // line.
        EXPECT_EQ(log.count(c.reason), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
        // symlink_status looks at the link itself; a plain exists would follow it to the device.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        const auto names = namesIn(scratch.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("defaults.json.corrupt-")) << names[0];
        EXPECT_FALSE(defaults.hasKey("a"));
    }
}

TEST_F(UserDefaultsTest, ALinkToARegularFileIsRead) {
    writeFile(folder / "elsewhere.json", "{\"kMoveShips\": 1}");
    fs::create_directories(file.parent_path());
    // A link is followed when it leads to a regular file; it is the target that counts, not the
    // link.
    fs::create_symlink(folder / "elsewhere.json", file);
    EXPECT_EQ(UserDefaults(file).integerForKey("kMoveShips"), 1);
    // The 8 bytes around the text bring the file to exactly kMaxFileBytes, the largest size still
    // accepted.
    const std::string largest =
        "{\"a\":\"" + std::string(UserDefaults::kMaxFileBytes - 8, 'x') + "\"}";
    writeFile(folder / "elsewhere.json", largest);
    EXPECT_EQ(UserDefaults(file).stringForKey("a")->size(), UserDefaults::kMaxFileBytes - 8);
}

TEST_F(UserDefaultsTest, TemporaryFilesOfInterruptedWritesGoBeforeTheOwnerReads) {
    writeFile(file, "{\"kMoveShips\": 1}");
    const fs::path config = file.parent_path();
    // Both names end in six characters after ".tmp-", the form that counts as a temporary file of
    // defaults.json. In the names kept below the ending is too long or missing, or the file is not
    // a temporary one of defaults.json.
    for (const char* name : {"defaults.json.tmp-Ab3dE9", "defaults.json.tmp-000000"})
        writeFile(config / name, "{\"kMoveShips\": 0, \"half");
    // Not this program's temporary files, or not of this file.
    for (const char* name : {"defaults.json.tmp-toolong", "defaults.json.tmp-",
                             "other.json.tmp-Ab3dE9", "defaults.json.corrupt-20260101T000000Z"})
        writeFile(config / name, "kept");
    LogCapture log;
    // Cleaning up is a separate call that the owner makes before it constructs its object; the
    // constructor does not do it, as the next test shows.
    UserDefaults::removeInterruptedSaves(file);
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("kMoveShips"), 1);
    EXPECT_EQ(namesIn(config),
              (std::vector<std::string>{"defaults.json", "defaults.json.corrupt-20260101T000000Z",
                                        "defaults.json.tmp-", "defaults.json.tmp-toolong",
                                        "other.json.tmp-Ab3dE9"}));
    // The two removed files are reported together in one line.
    EXPECT_EQ(log.count("removed 2 temporary files that an interrupted save left beside"), 1u);
}

TEST_F(UserDefaultsTest, AnotherReaderLeavesASaveInProgressAlone) {
    // Another process reading the file (a test, a tool) may meet the owner's save half done.
    writeFile(file, "{\"kMoveShips\": 1}");
    // The name has the form that removeInterruptedSaves would delete, so it survives only because
    // constructing an object does not clean up.
    const fs::path saving = file.parent_path() / "defaults.json.tmp-Ab3dE9";
    writeFile(saving, "{\"kMoveShips\": 0}");
    EXPECT_EQ(UserDefaults(file).integerForKey("kMoveShips"), 1);
    EXPECT_TRUE(fs::exists(saving));
}

TEST_F(UserDefaultsTest, EachSetAsideFileKeepsItsOwnName) {
    for (int i = 0; i < 3; ++i) {
        writeFile(file, "garbage " + std::to_string(i));
        // Constructing the object is enough to move the file away, so each round writes a new one.
        // The three rounds follow each other quickly, so the names must differ even then, or an
        // earlier file would be overwritten.
        UserDefaults defaults(file);
    }
    const auto names = namesIn(file.parent_path());
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> texts;
    for (const auto& name : names)
        texts.push_back(contentsOf(file.parent_path() / name));
    // The order of the names need not follow the order of the rounds, so the texts are sorted
    // before comparing.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST_F(UserDefaultsTest, ConcurrentWritersReadersAndSynchronize) {
    constexpr int kThreads = 4;
    constexpr int kKeysPerThread = 200;
    UserDefaults defaults(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop changes it; the defaults are shared by
        // reference and outlive the threads, which are joined below.
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < kKeysPerThread; ++i) {
                const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
                defaults.setInteger(key, i);
                // All threads write this key. Whichever comes last, the list holds one text, so a
                // size other than 1 would mean a torn or mixed value.
                defaults.setStringArray("shared", {key});
                EXPECT_EQ(defaults.integerForKey(key), i);
                EXPECT_EQ(defaults.stringArrayForKey("shared")->size(), 1u);
                // Each thread saves at i = 0, 50, 100 and 150, so saves overlap with each other
                // and with the setters.
                if (i % 50 == 0) {
                    EXPECT_TRUE(defaults.synchronize());
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Stores what was set after the last save inside the threads, such as the keys from 151 on.
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults reloaded(file);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kKeysPerThread; ++i) {
            // All 800 keys must be in the file, so no save may drop a value that another thread
            // set meanwhile.
            EXPECT_EQ(reloaded.integerForKey("t" + std::to_string(t) + "-" + std::to_string(i)), i);
        }
    }
}

}  // namespace
}  // namespace platform

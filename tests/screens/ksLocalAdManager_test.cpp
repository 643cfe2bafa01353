/*
 * Checks the counter of activations that decides which advertisement is due. getAdNumber() answers
 * for the count it finds, then moves the count on and writes it out: 5, 10 and so on up to 35 give
 * 1 to 7, other counts give 0, and a count past 35 starts the round again. The tests set a stored
 * count through launch() and then compare the answers, the counter and its file.
 */
#include "screens/ksLocalAdManager.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/user_defaults.h"
#include "tests/support/temp_folder.h"

namespace {

class LocalAdManagerTest : public testing::Test {
protected:
    // A counter over these defaults, made as at launch: from the stored count, if any.
    ksLocalAdManager launch(std::optional<int64_t> stored) {
        if (stored) {
            defaults.setInteger(ksLocalAdManager::kOpenCountKey, *stored);
        } else {
            defaults.remove(ksLocalAdManager::kOpenCountKey);
        }
        return ksLocalAdManager(defaults);
    }
    // What a run of activations gives.
    static std::vector<int> activate(ksLocalAdManager& counter, int times) {
        std::vector<int> numbers;
        for (int i = 0; i < times; ++i)
            numbers.push_back(counter.getAdNumber());
        return numbers;
    }
    // Opens the file through a second defaults object, so it sees what was written out and not
    // what `defaults` holds in memory.
    int64_t storedCount() { return UserDefaults(folder / "defaults").integerForKey(kKey); }

    using UserDefaults = platform::UserDefaults;
    static constexpr const char* kKey = ksLocalAdManager::kOpenCountKey;
    kxtest::TempFolder folder;
    UserDefaults defaults{folder / "defaults"};
};

TEST_F(LocalAdManagerTest, AFreshInstallationShowsTheFirstAdvertisementAtTheFifthActivation) {
    auto counter = launch(std::nullopt);
    EXPECT_EQ(counter.openCount(), 1);
    // Counting starts at 1, so the fifth activation is the one that finds 5; it leaves 6.
    EXPECT_EQ(activate(counter, 5), (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(counter.openCount(), 6);
    // Written out at each step, so the next launch goes on from there.
    EXPECT_EQ(storedCount(), 6);
}

TEST_F(LocalAdManagerTest, EachStoredCountGivesItsAdvertisementAndNextCount) {
    struct Case {
        int64_t stored;
        int advertisement;
        int64_t next;
    };
    // A stored 36 is taken as 1 and moved on to 2, while zero and the negative counts lead to 1.
    // Neither 0 nor -5 gives an advertisement, although both are multiples of five.
    const Case cases[] = {
        {5, 1, 6}, {10, 2, 11}, {35, 7, 36}, {36, 0, 2}, {40, 0, 2}, {0, 0, 1},
        {4, 0, 5}, {2, 0, 3},   {-5, 0, 1},  {-3, 0, 1}, {-1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto counter = launch(c.stored);
        EXPECT_EQ(counter.getAdNumber(), c.advertisement);
        EXPECT_EQ(counter.openCount(), c.next);
        EXPECT_EQ(storedCount(), c.next);
    }
}

TEST_F(LocalAdManagerTest, AfterTheResetEveryThirtyFiveActivationsShowTheSevenAgain) {
    auto counter = launch(35);
    EXPECT_EQ(counter.getAdNumber(), 7);
    EXPECT_EQ(counter.getAdNumber(), 0);  // finds 36: back to the start
    EXPECT_EQ(counter.openCount(), 2);
    EXPECT_EQ(activate(counter, 4), (std::vector<int>{0, 0, 0, 1}));  // finds 2, 3, 4, then 5
    std::vector<int> shown;
    // These 31 activations find 6 to 36 and meet 10, 15 and so on up to 35. With the four before
    // them they make one round of 35.
    for (int number : activate(counter, 31)) {
        if (number != 0) shown.push_back(number);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(counter.openCount(), 2);  // the last of them found 36
}

TEST(LocalAdManagerSharedTest, IsOneCounterForTheWholeProcess) {
    EXPECT_EQ(&ksLocalAdManager::sharedInstance(), &ksLocalAdManager::sharedInstance());
}

}  // namespace

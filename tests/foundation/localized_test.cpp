/*
 * Checks that a lookup gives the table's entry for a known text and hands back the English text
 * itself otherwise.
 */
#include "platform/foundation/localized.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(StringTable, GivesTheEntryOrTheEnglishText) {
    const StringTable french(StringTable::Entries{{"Show", "Afficher"}});
    EXPECT_EQ(french.lookup("Show"), "Afficher");
    EXPECT_EQ(french.lookup("Map Type"), "Map Type");
    EXPECT_EQ(localized("%@ v%@"), "%@ v%@");
}

}  // namespace
}  // namespace platform

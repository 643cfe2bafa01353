/*
 * Runs readMessagePage() over small pages and compares the announcement it returns, or its
 * absence, with the expected one. The table sets out how forgiving the reading is: a page needs
 * the opening marker and a comma after it, while the number, the address and the closing marker
 * may each be missing.
 */
#include "screens/message_page.h"

#include <gtest/gtest.h>

namespace {

TEST(MessagePageTest, TheFirstMarkedMessageNamesANumberAndAnAddress) {
    struct Case {
        const char* name;
        std::string page;
        std::optional<MessageAnnouncement> announced;
    };
    // In the signed cases the opening marker takes the first three dashes and the fourth is the
    // minus sign, so the number reads as -3. 99999999999 does not fit an int and becomes
    // 2147483647. The lower limit is written as a subtraction because 2147483648 is itself too
    // large for an int literal. An empty address still makes an announcement, unlike a missing
    // comma.
    const Case cases[] = {
        {"a plain message", "<---14,http://m.example/14.html--->",
         MessageAnnouncement{14, "http://m.example/14.html"}},
        {"text around it is ignored", "<html><!--\n<---15,http://m/x--->\n--></html>",
         MessageAnnouncement{15, "http://m/x"}},
        {"blanks and line breaks after the opening are skipped", "<--- \n\t 7,http://m/a--->",
         MessageAnnouncement{7, "http://m/a"}},
        {"blanks before the closing stay in the address", "<---7,http://m/a \n--->",
         MessageAnnouncement{7, "http://m/a \n"}},
        {"no closing: up to the end", "<---7,http://m/a", MessageAnnouncement{7, "http://m/a"}},
        {"a third piece is ignored", "<---7,http://m/a,extra,more--->",
         MessageAnnouncement{7, "http://m/a"}},
        {"only the first pair counts", "<---7,http://m/a---> <---8,http://m/b--->",
         MessageAnnouncement{7, "http://m/a"}},
        {"<br> becomes a line break", "<---7,http://m/a<br>b<br><br>--->",
         MessageAnnouncement{7, "http://m/a\nb\n\n"}},
        {"a number with a sign", "<----3,http://m/a--->", MessageAnnouncement{-3, "http://m/a"}},
        {"digits up to the first other character", "<---12ab3,http://m/a--->",
         MessageAnnouncement{12, "http://m/a"}},
        {"no number reads as 0", "<---news,http://m/a--->", MessageAnnouncement{0, "http://m/a"}},
        {"a number past int's range stops at its end", "<---99999999999,a--->",
         MessageAnnouncement{2147483647, "a"}},
        {"and below it", "<----99999999999,a--->", MessageAnnouncement{-2147483647 - 1, "a"}},
        {"an empty address", "<---7,--->", MessageAnnouncement{7, ""}},
        {"no comma", "<---14 http://m/a--->", std::nullopt},
        {"no opening marker", "14,http://m/a--->", std::nullopt},
        {"an empty page", "", std::nullopt},
        {"the opening marker alone", "<---", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the case in a failure's message, as all of them share the one comparison below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readMessagePage(c.page), c.announced);
    }
}

}  // namespace

/*
 * Checks the functions that take web addresses apart and put them together: reading a scheme,
 * deciding whether an address may be fetched, and resolving a reference against a base page. Each
 * test is a list of inputs with the exact result, and no network is involved.
 */
#include "platform/net/web_address.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WebAddressTest, TheSchemeIsReadAsWritten) {
    EXPECT_EQ(urlScheme("https://a.example/x"), "https");
    EXPECT_EQ(urlScheme("HTTP://a.example/x"), "HTTP");
    EXPECT_EQ(urlScheme("mailto:pilot@example.com"), "mailto");
    // A scheme starts with a letter and may go on with digits, plus, dot and minus; with a blank
    // in it or a digit in front the answer is empty.
    EXPECT_EQ(urlScheme("x+y.z-1:rest"), "x+y.z-1");
    EXPECT_EQ(urlScheme("relative/path"), "");
    EXPECT_EQ(urlScheme(":no-scheme"), "");
    EXPECT_EQ(urlScheme("1http://a"), "");
    EXPECT_EQ(urlScheme("pa th:x"), "");
}

TEST(WebAddressTest, OnlyLowerCaseHttpAndHttpsWithAHostMayBeFetched) {
    struct Case {
        const char* url;
        bool fetchable;
    };
    for (const Case c :
         {Case{"http://a.example/", true}, Case{"https://a.example", true},
          Case{"https://127.0.0.1:8080/p?q", true}, Case{"HTTP://a.example/", false},
          Case{"Https://a.example/", false}, Case{"ftp://a.example/", false},
          Case{"javascript:alert(1)", false}, Case{"http:/a.example", false},
          Case{"http://", false}, Case{"", false}, Case{" http://a.example", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isHttpAddress(c.url), c.fetchable);
    }
}

TEST(WebAddressTest, ReferencesAreReadAsABrowserReadsThem) {
    struct Case {
        const char* base;
        const char* reference;
        const char* absolute;
    };
    // A reference replaces the base from its own first component on: "?x=2" keeps the path, "#new"
    // keeps path and query, and "//other/x" keeps just the scheme. An empty one drops the
    // fragment. In the last case the slash in "#f/g" belongs to the fragment, so the folder is
    // still /help/.
    const Case cases[] = {
        {"http://h/help/a.asp?lang=en", "b.asp?lang=en", "http://h/help/b.asp?lang=en"},
        {"http://h/help/", "b.asp", "http://h/help/b.asp"},
        {"http://h", "b.asp", "http://h/b.asp"},
        {"http://h/help/a.asp", "/top.html", "http://h/top.html"},
        {"http://h/help/a.asp?x=1", "?x=2", "http://h/help/a.asp?x=2"},
        {"http://h/help/a.asp#old", "#new", "http://h/help/a.asp#new"},
        {"http://h/help/a.asp?q#f", "", "http://h/help/a.asp?q"},
        {"http://h/help/a.asp", "//other/x", "http://other/x"},
        {"http://h/help/a.asp", "https://other/x", "https://other/x"},
        {"http://h/help/a.asp", "mailto:pilot@example.com", "mailto:pilot@example.com"},
        {"http://h/help/a.asp#f/g", "b.asp", "http://h/help/b.asp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        EXPECT_EQ(resolveWebReference(c.base, c.reference), c.absolute);
    }
}

}  // namespace
}  // namespace platform

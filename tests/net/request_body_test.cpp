/*
 * Checks the two encodings an HTTP request carries: multipart form bodies and URL query text. The
 * multipart tests fill a form, encode it and parse the bytes back into parts, so they compare
 * headers and data and not the raw body. The query tests compare text directly, once for writing
 * pairs and once for looking a key up in a URL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/multipart_form.h"
#include "platform/net/url_query.h"
#include "tests/support/multipart_reader.h"

namespace platform {
namespace {

// The content type goes along with the body because it carries the boundary that the parts are
// split at.
std::vector<kxtest::SentPart> readMultipart(const MultipartForm::Encoded& encoded) {
    return kxtest::readMultipart(encoded.contentType, encoded.body);
}

TEST(MultipartFormTest, SendsEachFieldAndFileInOrderUnderOneBoundary) {
    MultipartForm form;
    form.addField("access_token", "T0k3n");
    form.addField("message", "Spotted! G-ABCD (BAW1)\r\nsecond line");
    // The explicit length keeps the bytes after the embedded zero; built from the bare literal,
    // the string would end after three. The line break and two dashes inside the data resemble the
    // start of a delimiter line, yet must come back as data.
    const std::string jpeg("\xFF\xD8\xFF\x00\r\n--binary\x00", 14);
    form.addFile("source", "shot.jpg", "image/jpeg", jpeg);
    const auto parts = readMultipart(form.encode());

    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].headers,
              std::vector<std::string>{"Content-Disposition: form-data; name=\"access_token\""});
    EXPECT_EQ(parts[0].data, "T0k3n");
    EXPECT_EQ(parts[1].data, "Spotted! G-ABCD (BAW1)\r\nsecond line");
    // The extra parentheses keep the macro from taking the comma between the two strings as an
    // argument separator.
    EXPECT_EQ(parts[2].headers,
              (std::vector<std::string>{
                  "Content-Disposition: form-data; name=\"source\"; filename=\"shot.jpg\"",
                  "Content-Type: image/jpeg"}));
    EXPECT_EQ(parts[2].data, jpeg);
}

TEST(MultipartFormTest, EachBodyHasABoundaryOfItsOwn) {
    MultipartForm form;
    form.addField("a", "b");
    // One unchanged form is encoded twice, so the boundary has to be drawn per call to encode()
    // and not per form.
    EXPECT_NE(form.encode().contentType, form.encode().contentType);
}

TEST(MultipartFormTest, NamesCannotEndTheirHeaderOrAddOne) {
    const struct {
        const char* name;
        const char* header;
    } cases[] = {
        {"plain", "Content-Disposition: form-data; name=\"plain\""},
        {"a\"b", "Content-Disposition: form-data; name=\"a%22b\""},
        {"a\r\nX-Injected: 1", "Content-Disposition: form-data; name=\"a%0D%0AX-Injected: 1\""},
    };
    for (const auto& c : cases) {
        MultipartForm form;
        form.addField(c.name, "v");
        form.addFile("f", c.name, "text/plain\r\nX-Injected: 2", "d");
        const auto parts = readMultipart(form.encode());
        ASSERT_EQ(parts.size(), 2u) << c.name;
        EXPECT_EQ(parts[0].headers, std::vector<std::string>{c.header});
        ASSERT_EQ(parts[1].headers.size(), 2u) << c.name;
        // Line breaks in a content type are dropped, whereas in names they become %0D%0A; either
        // way the part keeps its two headers.
        EXPECT_EQ(parts[1].headers[1], "Content-Type: text/plainX-Injected: 2");
    }
}

TEST(UrlQueryTest, EncodesEveryNameAndValue) {
    // A blank becomes %20, not a plus sign, and an empty value still keeps its equals sign.
    EXPECT_EQ(queryText({{"redirect_uri", "fb1hd://authorize"}, {"scope", "a,b c"}, {"e", ""}}),
              "redirect_uri=fb1hd%3A%2F%2Fauthorize&scope=a%2Cb%20c&e=");
    EXPECT_EQ(queryText({}), "");
}

TEST(UrlQueryTest, ReadsTheFirstValueOfAKeyFromTheQueryAlone) {
    // A plus sign stays a plus, so "a%2Bb+c" reads as "a+b+c". A key without an equals sign gives
    // an empty value, while a broken escape such as "S%4" gives no value at all, not the part
    // before it.
    const struct {
        const char* url;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"fb1hd://authorize?code=C1&state=S", "state", "S"},
        {"fb1hd://authorize?code=C1&state=S", "code", "C1"},
        {"fb1hd://authorize?state=a%2Bb+c", "state", "a+b+c"},
        {"fb1hd://authorize?state=one&state=two", "state", "one"},
        {"fb1hd://authorize?state=", "state", ""},
        {"fb1hd://authorize?state", "state", ""},
        {"fb1hd://authorize?xstate=S", "state", std::nullopt},
        {"fb1hd://authorize?State=S", "state", std::nullopt},
        {"fb1hd://authorize#state=S", "state", std::nullopt},
        {"fb1hd://authorize?code=1#state=S", "state", std::nullopt},
        {"fb1hd://authorize?state=S%", "state", std::nullopt},
        {"fb1hd://authorize?state=S%4", "state", std::nullopt},
        {"fb1hd://authorize?state=S%zz", "state", std::nullopt},
        {"fb1hd://authorize", "state", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryValue(c.url, c.key), c.value) << c.url << " " << c.key;
}

}  // namespace
}  // namespace platform

/*
 * Covers the step from a finished transfer to JSON or an Error. jsonFromReply passes a transport
 * error through untouched and otherwise checks the status, the content type and the body, in that
 * order, so the first check to fail decides which error comes out. The rule for content types is
 * also tested by itself through isJsonContentType.
 */
#include <gtest/gtest.h>

#include "platform/net/json_content_type.h"
#include "platform/net/json_request_operation.h"
#include "platform/net/net_error.h"

namespace platform {
namespace {

// Only the part before the semicolon counts, trimmed and whatever its case. It must match in full:
// "application/jsonp" and "application/json-seq" begin like an accepted type and are still
// refused.
TEST(JsonContentTypeTest, AcceptsTheThreeJsonTypesWithAnyParameters) {
    struct Case {
        const char* contentType;
        bool accepted;
    };
    const Case cases[] = {
        {"application/json", true},
        {"text/json", true},
        {"text/javascript", true},
        {"application/json; charset=utf-8", true},
        {"Application/JSON;charset=UTF-8", true},
        {" text/javascript ; q=1", true},
        {"text/html", false},
        {"text/plain", false},
        {"application/jsonp", false},
        {"application/json-seq", false},
        {"application/javascript", false},
        {"json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isJsonContentType(c.contentType), c.accepted) << '"' << c.contentType << '"';
    }
}

// The row with status 300 and "text/html" is wrong twice and reports the status, which shows the
// order. 199 and 300 lie just outside the accepted range. A 204 passes the first two checks, but
// its empty body is not JSON, so it fails as well.
TEST(JsonReplyTest, NeedsA2xxStatusThenAJsonTypeThenAParsableBody) {
    struct Case {
        HttpResponse response;
        NetErrorCode error;
        // Searched for within the error's text, not compared with all of it, so parse errors need
        // only mention "JSON".
        const char* description;
    };
    const Case failures[] = {
        {{500, "application/json", "{}"},
         NetErrorCode::unacceptableStatus,
         "Expected status code in (200-299), got 500"},
        {{199, "application/json", "{}"},
         NetErrorCode::unacceptableStatus,
         "Expected status code in (200-299), got 199"},
        {{300, "text/html", "{}"},
         NetErrorCode::unacceptableStatus,
         "Expected status code in (200-299), got 300"},
        {{200, "text/html; charset=utf-8", "{}"},
         NetErrorCode::unacceptableContentType,
         "Expected content type {application/json, text/json, text/javascript}, got text/html"},
        {{200, "", "{}"},
         NetErrorCode::unacceptableContentType,
         "Expected content type {application/json, text/json, text/javascript}, got no content "
         "type"},
        {{204, "application/json", ""}, NetErrorCode::cannotParseBody, "JSON"},
        {{200, "application/json", "{\"planes\":"}, NetErrorCode::cannotParseBody, "JSON"},
        // Deep unclosed nesting in each reply the program asks for: the live data, the clock and
        // the track (found too deep, or malformed, whichever comes first).
        {{200, "application/json", "{\"planes\":" + std::string(1023, '[')},
         NetErrorCode::cannotParseBody,
         "JSON"},
        {{200, "application/json", "{\"servertime\":" + std::string(1100, '[')},
         NetErrorCode::cannotParseBody,
         "JSON"},
        {{200, "application/json", "{\"path\":[[51.5,-0.1," + std::string(1100, '[')},
         NetErrorCode::cannotParseBody,
         "JSON"},
    };
    for (const auto& c : failures) {
        const auto outcome = jsonFromReply(c.response);
        const auto* error = std::get_if<Error>(&outcome);
        // The pointer is null when the outcome holds parsed JSON, so the test must stop here
        // before the error is read.
        ASSERT_NE(error, nullptr) << c.response.statusCode << " " << c.response.body;
        EXPECT_TRUE(isNetError(*error, c.error)) << *error;
        EXPECT_NE(error->localizedDescription.find(c.description), std::string::npos) << *error;
    }

    // The two ends of the accepted range.
    for (const int status : {200, 299}) {
        const auto outcome =
            jsonFromReply(HttpResponse{status, "text/json", R"({"servertime":9})"});
        ASSERT_TRUE(std::holds_alternative<Json>(outcome)) << status;
        EXPECT_EQ(std::get<Json>(outcome)["servertime"].intValue(), 9);
    }
}

TEST(JsonReplyTest, PassesTransportErrorsOn) {
    const Error refused = netError(NetErrorCode::cannotConnect, "Could not connect to the server");
    const auto outcome = jsonFromReply(refused);
    ASSERT_TRUE(std::holds_alternative<Error>(outcome));
    // The same error must come back, so that a caller can still tell a failed connection from a
    // bad reply.
    EXPECT_EQ(std::get<Error>(outcome), refused);
}

}  // namespace
}  // namespace platform

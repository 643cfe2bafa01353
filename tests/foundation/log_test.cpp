/*
 * Checks that with nested captures only the innermost gets a line, and that the outer one resumes
 * once it ends.
 */
#include "platform/foundation/log.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LogCapture, InnermostCaptureReceivesLinesUntilItEnds) {
    LogCapture outer;
    {
        LogCapture inner;
        log("Failed: timed out");
        EXPECT_TRUE(inner.contains("timed out"));
    }
    log("No array");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"No array"});
}

}  // namespace
}  // namespace platform

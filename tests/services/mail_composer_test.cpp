/*
 * Checks that a message reaches an external mail program as command-line arguments, and that
 * refusal and a missing program are both reported as failures. The fixture's helper starts the
 * composer and then turns the event loop until the result callback has run. A recording program
 * keeps the arguments it was started with, so the tests can read back the subject, the body and
 * the attachment's file.
 */
#include "platform/services/mail_composer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/log.h"
#include "tests/support/loop_driver.h"
#include "tests/support/recording_program.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MailComposerTest : public testing::Test {
protected:
    std::optional<MailComposer::Result> compose(const MailComposer& composer,
                                                const MailMessage& mail) {
        std::optional<MailComposer::Result> result;
        // The callback writes into a local, so the wait for it belongs in this same function,
        // before `result` goes out of scope.
        composer.compose(mail, [&result](MailComposer::Result r) { result = r; });
        EXPECT_FALSE(result) << "answered from within the call";
        EXPECT_TRUE(driver.runUntil([&] { return result.has_value(); }));
        return result;
    }

    kxtest::LoopDriver driver;
    kxtest::TempFolder outbox;
    LogCapture log;
    // The line break in the subject must come out as two spaces, one for each of CR and LF. The
    // attachment's length is given because its ninth byte is a NUL, where a plain literal would
    // end: 8 + 1 + 4 = 13.
    const MailMessage message{
        "Spotted! G-AB\r\nCD (BAW1) using Kestrix",
        "Spotted! G-ABCD (BAW1) using Kestrix https://kestrix.example/flight/BAW1",
        MailAttachment{"KestrixScreenshot.png", "image/png",
                       std::string("\x89PNG\r\n\x1a\n\0data", 13)}};
};

TEST_F(MailComposerTest, HandsTheMessageAndItsAttachmentToTheMailProgram) {
    kxtest::RecordingProgram program(0);
    const MailComposer composer(program.path(), outbox.path());
    EXPECT_TRUE(composer.canSendMail());
    EXPECT_EQ(compose(composer, message), MailComposer::Result::handedOver);

    const auto arguments = program.arguments();
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[0], "--utf8");
    EXPECT_EQ(arguments[1], "--subject");
    EXPECT_EQ(arguments[2], "Spotted! G-AB  CD (BAW1) using Kestrix");
    EXPECT_EQ(arguments[3], "--body");
    EXPECT_EQ(arguments[4], message.body);
    EXPECT_EQ(arguments[5], "--attach");
    const std::filesystem::path attached = arguments[6];
    EXPECT_EQ(attached.filename(), "KestrixScreenshot.png");
    // The file keeps its own name in a folder made directly under the outbox, so two messages can
    // both attach a KestrixScreenshot.png.
    EXPECT_EQ(attached.parent_path().parent_path(), outbox.path());
    EXPECT_EQ(contentsOf(attached), message.attachment->data);

    // Each message has an attachment of its own: the second start names another file.
    EXPECT_EQ(compose(composer, message), MailComposer::Result::handedOver);
    const auto both = program.arguments();
    // The recorder appends across starts, seven arguments each, so index 13 is the second
    // message's attachment path.
    ASSERT_EQ(both.size(), 14u);
    EXPECT_NE(both[13], attached.string());
    EXPECT_EQ(contentsOf(both[13]), message.attachment->data);
    EXPECT_EQ(contentsOf(attached), message.attachment->data);
}

TEST_F(MailComposerTest, AMailProgramThatRefusesOrIsMissingFails) {
    kxtest::RecordingProgram refusing(1);
    EXPECT_EQ(compose(MailComposer(refusing.path(), outbox.path()), message),
              MailComposer::Result::failed);
    EXPECT_EQ(log.count("Mail: the mail composer did not take the message"), 1u);

    // Asking a composer that cannot send still gives an answer, and that too comes through the
    // loop.
    const MailComposer missing("kestrix-no-such-mail-program", outbox.path());
    EXPECT_FALSE(missing.canSendMail());
    EXPECT_EQ(compose(missing, message), MailComposer::Result::failed);
    EXPECT_EQ(log.count("Mail: the mail composer cannot be started"), 1u);
}

}  // namespace
}  // namespace platform

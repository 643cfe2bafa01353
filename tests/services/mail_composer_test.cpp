#include "platform/services/mail_composer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/foundation/log.h"
#include "tests/support/loop_driver.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mail program for the test: writes each argument it gets on a line of a file (a NUL-free
// record of its command line), then exits with the status the test chose.
class MailProgram {
public:
    explicit MailProgram(int exitStatus) {
        std::ofstream(program_)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\036' \"$a\"; done > '"
            << arguments_.string() << "'\nexit " << exitStatus << "\n";
        ::chmod(program_.c_str(), 0755);
    }
    std::string path() const { return program_.string(); }
    // The arguments, split where the program put its separators.
    std::vector<std::string> arguments() const {
        std::vector<std::string> parts;
        std::string all = contentsOf(arguments_), part;
        for (const char c : all) {
            if (c == '\036') {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        return parts;
    }

private:
    kxtest::TempFolder folder_;
    std::filesystem::path program_ = folder_ / "mail";
    std::filesystem::path arguments_ = folder_ / "arguments";
};

class MailComposerTest : public testing::Test {
protected:
    std::optional<MailComposer::Result> compose(const MailComposer& composer,
                                                const MailMessage& mail) {
        std::optional<MailComposer::Result> result;
        composer.compose(mail, [&result](MailComposer::Result r) { result = r; });
        EXPECT_FALSE(result) << "answered from within the call";
        EXPECT_TRUE(driver.runUntil([&] { return result.has_value(); }));
        return result;
    }

    kxtest::LoopDriver driver;
    kxtest::TempFolder outbox;
    LogCapture log;
    const MailMessage message{
        "Spotted! G-AB\r\nCD (BAW1) using Kestrix",
        "Spotted! G-ABCD (BAW1) using Kestrix https://kestrix.example/flight/BAW1",
        MailAttachment{"KestrixScreenshot.png", "image/png",
                       std::string("\x89PNG\r\n\x1a\n\0data", 13)}};
};

TEST_F(MailComposerTest, HandsTheMessageAndItsAttachmentToTheMailProgram) {
    MailProgram program(0);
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
    EXPECT_EQ(attached.parent_path().parent_path(), outbox.path());
    EXPECT_EQ(contentsOf(attached), message.attachment->data);

    // Each message has an attachment of its own.
    EXPECT_EQ(compose(composer, message), MailComposer::Result::handedOver);
    EXPECT_NE(program.arguments()[6], attached.string());
    EXPECT_EQ(contentsOf(attached), message.attachment->data);
}

TEST_F(MailComposerTest, AMailProgramThatRefusesOrIsMissingFails) {
    MailProgram refusing(1);
    EXPECT_EQ(compose(MailComposer(refusing.path(), outbox.path()), message),
              MailComposer::Result::failed);
    EXPECT_EQ(log.count("Mail: the mail composer did not take the message"), 1u);

    const MailComposer missing("kestrix-no-such-mail-program", outbox.path());
    EXPECT_FALSE(missing.canSendMail());
    EXPECT_EQ(compose(missing, message), MailComposer::Result::failed);
    EXPECT_EQ(log.count("Mail: the mail composer cannot be started"), 1u);
}

}  // namespace
}  // namespace platform

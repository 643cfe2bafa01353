#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct MailAttachment {
    std::string fileName;  // e.g. "KestrixScreenshot.png"
    std::string mimeType;  // e.g. "image/png"
    std::string data;
};

struct MailMessage {
    std::string subject;
    std::string body;  // plain text
    std::optional<MailAttachment> attachment;
};

// The desktop's mail composer, through xdg-email (xdg-utils): a new message in the user's mail
// program, with its subject, body and attachment. The mail program tells nothing of what the
// user then does with the message, so the only answer is whether it took the message.
// Main thread only.
class MailComposer {
public:
    static constexpr const char* kDesktopMailProgram = "xdg-email";

    // handedOver: the mail program took the message (the user may still send or drop it);
    // failed: it could not be started or refused the message.
    enum class Result { handedOver, failed };
    using Completion = std::function<void(Result)>;

    // `program` is looked up in PATH; attachments are written into folders of their own in
    // `outbox`, where the mail program reads them.
    MailComposer(std::string program, std::filesystem::path outbox);
    // xdg-email, with the outbox in the process's data folder.
    static MailComposer forProcess();

    // The mail program is there to be started.
    bool canSendMail() const;

    // Opens the message in the mail program: the subject on one line (its line breaks become
    // spaces), the body as it is, the attachment as a file under its own name. The arguments
    // go to the program without a shell. `completion` runs on the main queue once the program
    // has ended, never from within this call.
    void compose(const MailMessage& message, Completion completion) const;

private:
    std::optional<std::filesystem::path> writeAttachment(const MailAttachment& attachment) const;

    std::string program_;
    std::filesystem::path outbox_;
};

}  // namespace platform

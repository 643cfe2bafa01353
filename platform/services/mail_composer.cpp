/*
 * Hands a message to an external mail program as command-line arguments and reports whether that
 * program exited with status 0. An attachment is first written to a file in the outbox, and its
 * path is passed along. The program starts without a shell, and work on the global queue then
 * waits for it to end, so the caller is not held up. Early failures and the final result alike go
 * through one helper that posts the completion to the main queue.
 */
#include "platform/services/mail_composer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random_bytes.h"
#include "platform/foundation/small_file.h"
#include "platform/services/url_opener.h"

namespace platform {
namespace {

constexpr std::size_t kFolderNameBytes = 12;

// Each character is replaced on its own, so "a\r\nb" becomes "a", two spaces, "b".
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// A name with a slash is tested as a path and not looked up in PATH. Empty PATH entries are
// skipped, and an unset PATH finds nothing.
bool isExecutableInPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        if (::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Posting even a failure known at once keeps the completion from running inside compose().
void answer(MailComposer::Completion completion, MailComposer::Result result) {
    DispatchQueue::main()->async(
        [completion = std::move(completion), result] { completion(result); });
}

}  // namespace

MailComposer::MailComposer(std::string program, std::filesystem::path outbox)
    : program_(std::move(program)), outbox_(std::move(outbox)) {}

MailComposer MailComposer::forProcess() {
    return MailComposer(kDesktopMailProgram, Folders::forProcess().data / "outbox");
}

bool MailComposer::canSendMail() const {
    return isExecutableInPath(program_);
}

std::optional<std::filesystem::path> MailComposer::writeAttachment(
    const MailAttachment& attachment) const {
    // A folder of its own keeps the attachment's name as it is, and no two messages share one.
    const std::filesystem::path folder = outbox_ / randomUrlSafeText(kFolderNameBytes);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Only the last part of the name is used: "../notes/a.png" is written as "a.png" within the
    // new folder.
    const std::filesystem::path file =
        folder / std::filesystem::path(attachment.fileName).filename();
    const auto failure =
        error ? std::optional<std::string>(error.message()) : writeNewFile(file, attachment.data);
    if (failure) {
        log("Mail: cannot write the attachment: " + *failure);
        return std::nullopt;
    }
    return file;
}

void MailComposer::compose(const MailMessage& message, Completion completion) const {
    std::vector<std::string> arguments{program_, "--utf8",    "--subject", oneLine(message.subject),
                                       "--body", message.body};
    if (message.attachment) {
        const auto file = writeAttachment(*message.attachment);
        // Without its attachment the message is not opened at all.
        if (!file) return answer(std::move(completion), Result::failed);
        arguments.insert(arguments.end(), {"--attach", file->string()});
    }
    auto spawned = spawnWithoutShell(arguments);
    if (auto* error = std::get_if<Error>(&spawned)) {
        log("Mail: the mail composer cannot be started: " + error->localizedDescription);
        return answer(std::move(completion), Result::failed);
    }
    // The work captures no pointer to the composer, which may be gone before the mail program
    // ends.
    DispatchQueue::global()->async(
        [child = std::get<pid_t>(spawned), completion = std::move(completion)]() mutable {
            int status = -1;  // not an exit, should the wait fail
            // A signal can interrupt the wait, which is then simply repeated; the wait also reaps
            // the child, so no zombie process stays behind.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            const bool took = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!took) log("Mail: the mail composer did not take the message");
            answer(std::move(completion), took ? Result::handedOver : Result::failed);
        });
}

}  // namespace platform

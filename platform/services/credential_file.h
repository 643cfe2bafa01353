#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/services/credential_store.h"

namespace platform {

// Secrets in one file readable by the user alone (mode 0600), for a desktop without a Secret
// Service: a JSON object of key to value, read at each look-up and replaced whole at each change,
// so that it is never seen half written. A file that cannot be read or is not such an object is
// moved aside with a log line and counts as empty; one that others may read is made the user's
// alone again, with a log line.
class CredentialFile final : public CredentialStore {
public:
    // Far more than a few logins take.
    static constexpr std::size_t kMaxFileBytes = 256 * 1024;

    explicit CredentialFile(std::filesystem::path file);

    std::optional<std::string> find(std::string_view key) override;
    bool save(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;

    const std::filesystem::path& file() const { return file_; }

private:
    const std::filesystem::path file_;
};

}  // namespace platform

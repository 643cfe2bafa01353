#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/error.h"

namespace platform {

// Secrets that the program keeps between runs (a login's access token and its expiry date), each
// under a key. Values never reach a log line. Used from one thread at a time (the main thread).
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The value stored under `key`; nullopt when there is none, or when the store cannot be read
    // (logged).
    virtual std::optional<std::string> find(std::string_view key) = 0;
    // Stores `value` under `key`, replacing any earlier one; false, logged, when it cannot.
    virtual bool save(std::string_view key, std::string_view value) = 0;
    // Removes what `key` holds; true when nothing is stored under it afterwards.
    virtual bool remove(std::string_view key) = 0;
};

using OpenedCredentialStore = std::variant<std::shared_ptr<CredentialStore>, Error>;

// The desktop's store when it opened, else the file at `fallbackFile` (a CredentialFile); one
// log line says which is used, and why the desktop's is not.
std::shared_ptr<CredentialStore> chooseCredentialStore(OpenedCredentialStore secretService,
                                                       const std::filesystem::path& fallbackFile);

// The process's store, chosen at first use: the Secret Service on the session bus when one
// answers, else the file "credentials.json" in the data folder, readable by the user alone.
std::shared_ptr<CredentialStore> credentialStore();
// Puts `store` in place of the process's (tests); nullptr chooses again at the next use.
void setCredentialStore(std::shared_ptr<CredentialStore> store);

}  // namespace platform

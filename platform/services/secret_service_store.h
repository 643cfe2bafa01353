#pragma once

#include <memory>
#include <string>

#include "platform/services/credential_store.h"

namespace platform {

// Secrets in the desktop's Secret Service (org.freedesktop.secrets, which GNOME Keyring and
// KWallet offer), through libsecret: each value is an item of the default collection under a
// schema of the program's own, found by its attribute "key", and labelled for the user
// "<label>: <key>". Each call waits for the service; a locked keyring may first ask the user to
// unlock it.
class SecretServiceStore final : public CredentialStore {
public:
    struct Naming {
        std::string schema;  // e.g. "com.quillane.kestrix.Credential"
        std::string label;   // e.g. "Kestrix"
    };

    // Opens a session with the service on the user's session bus (DBUS_SESSION_BUS_ADDRESS);
    // why not when no service answers there.
    static OpenedCredentialStore onSessionBus(Naming naming);

    ~SecretServiceStore() override;
    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    std::optional<std::string> find(std::string_view key) override;
    bool save(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;

private:
    struct Service;
    SecretServiceStore(std::unique_ptr<Service> service, Naming naming);

    std::unique_ptr<Service> service_;
    const Naming naming_;
};

}  // namespace platform

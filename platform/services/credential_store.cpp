/*
 * Picks where the process keeps its secrets and holds that one choice. The first credentialStore()
 * call tries the Secret Service, passes the outcome to chooseCredentialStore() and stores what
 * that returns; later calls hand out the same object until setCredentialStore() changes it. The
 * mutex guards the pointer alone: the stores' own methods run outside it.
 */
#include "platform/services/credential_store.h"

#include <mutex>

#include "platform/foundation/bundle.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/log.h"
#include "platform/services/credential_file.h"
#include "platform/services/secret_service_store.h"

namespace platform {
namespace {

struct ProcessStore {
    std::mutex mutex;
    std::shared_ptr<CredentialStore> store;  // guarded by mutex
};

ProcessStore& processStore() {
    // Never deleted, so code that runs while statics are destroyed at exit can still reach the
    // store.
    static auto* const instance = new ProcessStore;
    return *instance;
}

}  // namespace

std::shared_ptr<CredentialStore> chooseCredentialStore(OpenedCredentialStore secretService,
                                                       const std::filesystem::path& fallbackFile) {
    if (auto* store = std::get_if<std::shared_ptr<CredentialStore>>(&secretService)) {
        log("Credentials are kept in the desktop's Secret Service");
        return std::move(*store);
    }
    log("Credentials are kept in " + fallbackFile.string() +
        ", readable by this user alone: no Secret Service answers (" +
        std::get<Error>(secretService).localizedDescription + ")");
    return std::make_shared<CredentialFile>(fallbackFile);
}

std::shared_ptr<CredentialStore> credentialStore() {
    ProcessStore& process = processStore();
    // Held through the whole choice, so two first callers cannot open two stores.
    std::lock_guard lock(process.mutex);
    if (!process.store) {
        const Bundle& bundle = Bundle::main();
        process.store = chooseCredentialStore(
            SecretServiceStore::onSessionBus(
                {"com.quillane." + std::string(bundle.executableName) + ".Credential",
                 std::string(bundle.displayName)}),
            Folders::forProcess().data / "credentials.json");
    }
    return process.store;
}

void setCredentialStore(std::shared_ptr<CredentialStore> store) {
    ProcessStore& process = processStore();
    std::lock_guard lock(process.mutex);
    // Callers that already hold the earlier store keep it alive and go on using it.
    process.store = std::move(store);
}

}  // namespace platform

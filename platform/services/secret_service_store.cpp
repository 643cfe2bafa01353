/*
 * Keeps secrets in the desktop's Secret Service through libsecret, each found by a single text
 * attribute that holds its key. Opening the store connects to the service, sets a time limit for
 * its calls and builds the schema that lookups, stores and removals share. The libsecret calls are
 * synchronous and block the calling thread. Their objects are held by unique_ptrs with matching
 * release functions, and a GError they report is owned right after the call, so that early returns
 * free it too.
 */
#include "platform/services/secret_service_store.h"

#include <libsecret/secret.h>

#include "platform/foundation/log.h"

namespace platform {
namespace {

constexpr const char* kKeyAttribute = "key";
constexpr const char* kTextType = "text/plain";
// A service that has not answered by then is taken to be gone.
constexpr int kCallTimeoutMs = 10'000;

// Gives up one reference; the object itself goes when the last reference does.
struct ServiceUnref {
    void operator()(SecretService* service) const { g_object_unref(service); }
};

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

struct SchemaUnref {
    void operator()(SecretSchema* schema) const { secret_schema_unref(schema); }
};

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

std::string describe(const GError* error) {
    return error ? error->message : "no reason given";
}

// A GError passes on its own domain, code and message; a failure that came without one gets code 0
// and a stock text.
Error asError(const ErrorPtr& error) {
    if (!error) return Error{"platform.secrets", 0, describe(nullptr)};
    return Error{g_quark_to_string(error->domain), error->code, error->message};
}

}  // namespace

// libsecret's service object, with the session it opened, and the store's schema.
struct SecretServiceStore::Service {
    std::unique_ptr<SecretService, ServiceUnref> proxy;
    std::unique_ptr<SecretSchema, SchemaUnref> schema;

    // The attributes that find `key`'s item.
    std::unique_ptr<GHashTable, HashTableUnref> attributesOf(std::string_view key) const {
        // The table frees its values but not its keys, since the one key is a string constant.
        std::unique_ptr<GHashTable, HashTableUnref> attributes(
            g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
        // The key is copied because a string_view need not end in a zero byte, which the table's
        // string functions rely on.
        g_hash_table_insert(attributes.get(), const_cast<char*>(kKeyAttribute),
                            g_strndup(key.data(), key.size()));
        return attributes;
    }
};

OpenedCredentialStore SecretServiceStore::onSessionBus(Naming naming) {
    auto service = std::make_unique<Service>();
    GError* raw = nullptr;
    // Opening the session here makes a failure to do so show at once, not at the first lookup.
    service->proxy.reset(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                  SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    if (!service->proxy) return asError(ErrorPtr(raw));
    g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(service->proxy.get()), kCallTimeoutMs);
    // The null pointer ends the variable list of attribute names and types.
    service->schema.reset(secret_schema_new(naming.schema.c_str(), SECRET_SCHEMA_NONE,
                                            kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING,
                                            nullptr));
    return std::shared_ptr<CredentialStore>(
        new SecretServiceStore(std::move(service), std::move(naming)));
}

SecretServiceStore::SecretServiceStore(std::unique_ptr<Service> service, Naming naming)
    : service_(std::move(service)), naming_(std::move(naming)) {}

// Defined here because the unique_ptr can delete a Service only where that type is complete.
SecretServiceStore::~SecretServiceStore() = default;

std::optional<std::string> SecretServiceStore::find(std::string_view key) {
    GError* raw = nullptr;
    // The temporary attribute table lives until this whole statement ends, so the pointer from
    // get() stays valid throughout the call.
    const std::unique_ptr<SecretValue, ValueUnref> value(
        secret_service_lookup_sync(service_->proxy.get(), service_->schema.get(),
                                   service_->attributesOf(key).get(), nullptr, &raw));
    const ErrorPtr error(raw);
    if (error) {
        log("Secret Service: cannot look up " + std::string(key) + ": " + describe(error.get()));
        return std::nullopt;
    }
    // No value and no error means that the key has no item, which is not logged; the caller gets
    // nullopt just as after a failure.
    if (!value) return std::nullopt;
    gsize length = 0;
    // The bytes belong to the value, so they are copied before it is released, by length, which
    // keeps zero bytes within a secret.
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::string(bytes, length);
}

bool SecretServiceStore::save(std::string_view key, std::string_view value) {
    const std::unique_ptr<SecretValue, ValueUnref> secret(
        secret_value_new(value.data(), static_cast<gssize>(value.size()), kTextType));
    // The label is only for people to read, such as "Kestrix: token"; lookups go by the
    // attributes.
    const std::string label = naming_.label + ": " + std::string(key);
    GError* raw = nullptr;
    // An item with the same attributes in the default collection is replaced, so saving a key
    // again does not add a second one.
    const bool stored = secret_service_store_sync(
        service_->proxy.get(), service_->schema.get(), service_->attributesOf(key).get(),
        SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get(), nullptr, &raw);
    const ErrorPtr error(raw);
    if (!stored) {
        log("Secret Service: cannot store " + std::string(key) + ": " + describe(error.get()));
    }
    return stored;
}

bool SecretServiceStore::remove(std::string_view key) {
    GError* raw = nullptr;
    // False without an error when there was nothing to remove.
    secret_service_clear_sync(service_->proxy.get(), service_->schema.get(),
                              service_->attributesOf(key).get(), nullptr, &raw);
    const ErrorPtr error(raw);
    // Success is judged by the error alone, so removing a key that has no item returns true.
    if (error) {
        log("Secret Service: cannot remove " + std::string(key) + ": " + describe(error.get()));
        return false;
    }
    return true;
}

}  // namespace platform

// Secrets in the desktop keyring through libsecret's Secret Service client. Only tried when
// a session bus is set: without one, libsecret would try to start a bus of its own.

#include <libsecret/secret.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"

namespace engine {
namespace {

// The schema is static because libsecret receives a pointer to it on each call. Its attribute list
// ends at the null name, and the one attribute, "key", must match the name and string type passed
// in the variable arguments of the calls below.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.tessvale.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Copies the message before freeing the error that owns it, then clears the caller's pointer so
// that it cannot be freed twice. A null error gives "unknown error", which covers a store call
// that fails without details.
std::string TakeError(GError*& error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    error = nullptr;
    return text;
}

// Each call goes to the Secret Service and blocks until it answers; nothing is cached here.
class KeyringCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> Get(std::string_view key) override {
        const std::string name(key);
        // GLib requires the error pointer to be null before the call; afterwards a non-null
        // pointer marks a failure.
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", name.c_str(), nullptr);
        if (error) {
            Log::Warn("Keyring: \"{}\" not read: {}", name, TakeError(error));
            return std::nullopt;
        }
        // Null without an error means that no item has this key, so nothing is logged.
        if (!value) return std::nullopt;
        std::string result(value);
        // The value belongs to libsecret's allocator and is wiped as it is freed, so it is copied
        // first.
        secret_password_free(value);
        return result;
    }

    bool Set(std::string_view key, std::string_view value) override {
        const std::string name(key), secret(value);
        // The label is only what a keyring manager displays; look-ups match the "key" attribute.
        // Storing under a key that exists replaces its item.
        const std::string label = "Tessvale " + name;
        GError* error = nullptr;
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.c_str(), nullptr, &error, "key", name.c_str(), nullptr);
        if (!ok || error) {
            Log::Error("Keyring: \"{}\" not stored: {}", name, TakeError(error));
            return false;
        }
        return true;
    }

    bool Erase(std::string_view key) override {
        const std::string name(key);
        GError* error = nullptr;
        // The call's result is ignored because false also means that nothing matched; only the
        // error tells a real failure, so erasing an absent key succeeds.
        secret_password_clear_sync(Schema(), nullptr, &error, "key", name.c_str(), nullptr);
        if (error) {
            Log::Error("Keyring: \"{}\" not erased: {}", name, TakeError(error));
            return false;
        }
        return true;
    }

    std::string Describe() const override { return "the desktop keyring"; }
};

}  // namespace

std::unique_ptr<CredentialStore> CreateKeyringCredentialStore() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        Log::Debug("Keyring: no session bus");
        return nullptr;
    }
    // A first look-up tells whether a Secret Service answers at all.
    GError* error = nullptr;
    // Whether the probe key exists does not matter: a null value without an error still proves
    // that the service answered.
    gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", "probe", nullptr);
    if (error) {
        Log::Debug("Keyring: the Secret Service does not answer: {}", TakeError(error));
        return nullptr;
    }
    if (value) secret_password_free(value);
    return std::make_unique<KeyringCredentialStore>();
}

}  // namespace engine

#pragma once
// Where the device keeps secrets such as sign-in tokens: the desktop keyring (Secret Service,
// through libsecret) when one answers, else a file in the persistent data folder readable by
// the user alone (mode 0600). Never the preference store, never a log line.
//
//   CredentialStore& store = PlatformServices::Get().credentials();
//   store.Set("accessToken", token);   store.Get("accessToken");   store.Erase("accessToken");

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The stored value, or nullopt when there is none (or the store cannot be read).
    virtual std::optional<std::string> Get(std::string_view key) = 0;
    // Stores `value` under `key`; false (logged, without the value) when it could not be kept.
    virtual bool Set(std::string_view key, std::string_view value) = 0;
    virtual bool Erase(std::string_view key) = 0;
    // What the store is, for log lines ("the desktop keyring", "the file ...").
    virtual std::string Describe() const = 0;
};

// A JSON object of strings in `file`, written atomically with mode 0600 (the folder is
// created 0700 when missing). A file that does not read back is moved aside and replaced.
std::unique_ptr<CredentialStore> CreateFileCredentialStore(std::filesystem::path file);

// The desktop keyring through the Secret Service, when a session bus is there and the service
// answers a first look-up; null otherwise (the reason at debug level).
std::unique_ptr<CredentialStore> CreateKeyringCredentialStore();

// The keyring when it answers, else the file "credentials.json" in `dataFolder`, with one
// warning that says so.
std::unique_ptr<CredentialStore> CreateDesktopCredentialStore(const std::filesystem::path& dataFolder);

}  // namespace engine

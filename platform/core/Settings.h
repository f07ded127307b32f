#pragma once
// The service's own settings: <data folder>/settings.json, created at first start with a new
// random API key and the defaults written out so that they can be seen and changed. The
// command line overrides the address, port, public address and workers. The key is never
// built in and never logged.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Crypto.h"
#include "platform/core/PlatformService.h"

namespace devplatform {

struct PlatformSettings {
    std::string apiKey;
    std::string address = "127.0.0.1";
    int port = 8475;
    std::string publicUrl;  // "" = http://<address>:<port> (127.0.0.1 when listening on every address)
    unsigned workers = 32;
    std::size_t maxBodyBytes = std::size_t{64} * 1024;
    PasswordCost passwordCost;
    std::int64_t accessTokenSeconds = std::int64_t{24} * 3600;
    std::int64_t refreshTokenSeconds = std::int64_t{30} * 24 * 3600;
    LockoutPolicy lockout;

    std::string EffectivePublicUrl(int boundPort) const;
    ServiceOptions Service(int boundPort) const;
};

// $XDG_DATA_HOME/tessvale-platform, else $HOME/.local/share/tessvale-platform.
std::filesystem::path DefaultDataFolder();

// Reads the settings of a data folder, creating the folder and its settings file (0600, with a
// new API key) when absent. On failure returns nullopt and the reason in `error`.
std::optional<PlatformSettings> LoadOrCreateSettings(const std::filesystem::path& dataFolder, std::string& error);

// Writes a file readable by its owner only, atomically (written aside, then renamed).
bool WritePrivateFile(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace devplatform

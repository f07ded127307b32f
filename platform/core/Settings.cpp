/*
 * Turns the data folder's settings.json into a checked PlatformSettings, and that into the options
 * the service runs with. LoadOrCreateSettings either writes a new file from the defaults and a
 * random key, through ToJson and WritePrivateFile, or parses the existing one and lets FromJson
 * lay its members over the defaults. EffectivePublicUrl and Service come after that, since they
 * need the port that was bound.
 */
#include "platform/core/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace devplatform {

using nlohmann::json;

std::filesystem::path DefaultDataFolder() {
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; it would make the data folder
    // depend on the directory the service was started from.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "tessvale-platform";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/tessvale-platform";
}

std::string PlatformSettings::EffectivePublicUrl(int boundPort) const {
    // A configured address wins and loses one trailing slash, so that a path beginning with a
    // slash can follow it.
    if (!publicUrl.empty()) return publicUrl.back() == '/' ? publicUrl.substr(0, publicUrl.size() - 1) : publicUrl;
    std::string host = address;
    // An address that stands for every interface is no destination for a client, so loopback
    // replaces it. Other IPv6 addresses get brackets, because their colons would run into the
    // port: ::1 with port 8475 gives [::1]:8475.
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (host == "::")
        host = "[::1]";
    else if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(boundPort);
}

ServiceOptions PlatformSettings::Service(int boundPort) const {
    // The lifetime of reset tokens is not among the settings, so it keeps the ServiceOptions
    // default of 3600 seconds.
    ServiceOptions options;
    options.publicUrl = EffectivePublicUrl(boundPort);
    options.accessTokenSeconds = accessTokenSeconds;
    options.refreshTokenSeconds = refreshTokenSeconds;
    options.lockout = lockout;
    return options;
}

bool WritePrivateFile(const std::filesystem::path& file, const std::string& text, std::string& error) {
    // The partial file lies in the same folder because a rename replaces its target in one step
    // only within one file system.
    const std::filesystem::path partial = file.string() + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        error = "cannot write " + partial.string();
        return false;
    }
    // A short write counts as a failure, as an error does. fsync comes before the rename so that
    // after a crash the final name does not point at data that never reached the disk.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (written) std::filesystem::rename(partial, file, ec);
    if (!written || ec) {
        std::filesystem::remove(partial, ec);
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

namespace {

// The keys must match those FromJson reads. Argon2 memory is held in bytes but written in KiB:
// 67108864 bytes appear as 65536.
json ToJson(const PlatformSettings& s) {
    return json{{"apiKey", s.apiKey},
                {"address", s.address},
                {"port", s.port},
                {"publicUrl", s.publicUrl},
                {"workers", s.workers},
                {"maxBodyBytes", s.maxBodyBytes},
                {"argon2OpsLimit", s.passwordCost.opsLimit},
                {"argon2MemLimitKiB", s.passwordCost.memLimit / 1024},
                {"accessTokenSeconds", s.accessTokenSeconds},
                {"refreshTokenSeconds", s.refreshTokenSeconds},
                {"lockoutFailures", s.lockout.maxFailures},
                {"lockoutSeconds", s.lockout.lockSeconds},
                {"lockoutMaxSeconds", s.lockout.maxLockSeconds}};
}

// Reads the members that are present and of the right type; names the first bad one.
bool FromJson(const json& j, PlatformSettings& s, std::string& error) {
    // Handles one member. An absent key returns true and leaves the default, so a file may hold
    // just the values that differ. The field's type picks the check: text for std::string, a
    // non-negative integer for the rest, so 1.5, -1 and "80" are refused for a number.
    auto read = [&](const char* key, auto& field) {
        const auto it = j.find(key);
        if (it == j.end()) return true;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
            if (!it->is_string()) return error = std::string("\"") + key + "\" must be a string", false;
            field = it->get<std::string>();
        } else {
            if (!it->is_number_integer() || it->template get<long long>() < 0)
                return error = std::string("\"") + key + "\" must be a whole number", false;
            field = T(it->template get<long long>());
        }
        return true;
    };
    std::size_t memKiB = s.passwordCost.memLimit / 1024;
    const bool ok = read("apiKey", s.apiKey) && read("address", s.address) && read("port", s.port) &&
                    read("publicUrl", s.publicUrl) && read("workers", s.workers) &&
                    read("maxBodyBytes", s.maxBodyBytes) && read("argon2OpsLimit", s.passwordCost.opsLimit) &&
                    read("argon2MemLimitKiB", memKiB) && read("accessTokenSeconds", s.accessTokenSeconds) &&
                    read("refreshTokenSeconds", s.refreshTokenSeconds) &&
                    read("lockoutFailures", s.lockout.maxFailures) && read("lockoutSeconds", s.lockout.lockSeconds) &&
                    read("lockoutMaxSeconds", s.lockout.maxLockSeconds);
    s.passwordCost.memLimit = memKiB * 1024;
    if (!ok) return false;
    if (s.apiKey.size() < 16) return error = "\"apiKey\" must have at least 16 characters", false;
    if (s.port < 1 || s.port > 65535) return error = "\"port\" must be between 1 and 65535", false;
    if (s.passwordCost.opsLimit < 1 || s.passwordCost.memLimit < 8192)
        return error = "the Argon2 cost is below libsodium's minimum (1 pass, 8 KiB)", false;
    return true;
}

}  // namespace

std::optional<PlatformSettings> LoadOrCreateSettings(const std::filesystem::path& dataFolder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (ec) {
        error = "cannot create the data folder " + dataFolder.string() + ": " + ec.message();
        return std::nullopt;
    }
    ::chmod(dataFolder.c_str(), 0700);
    const std::filesystem::path file = dataFolder / "settings.json";
    PlatformSettings settings;
    if (!std::filesystem::exists(file)) {
        settings.apiKey = RandomHex(20);  // 40 characters
        if (!WritePrivateFile(file, ToJson(settings).dump(2) + "\n", error)) return std::nullopt;
        return settings;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken JSON gives a discarded value instead of a throw. A file
    // that cannot be opened arrives as empty text and ends in the same message.
    const json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + " is not a JSON object; fix or remove it";
        return std::nullopt;
    }
    if (!FromJson(j, settings, error)) {
        error = file.string() + ": " + error;
        return std::nullopt;
    }
    return settings;
}

}  // namespace devplatform

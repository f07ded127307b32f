/*
 * Works out the per-user data and config folders and creates them on request. The constructor
 * settles each path once, taking an override first, then the XDG variable, then a folder under the
 * user's home, so later changes to the environment have no effect. Nothing touches the disk until
 * an Ensure call.
 */
#include "engine/platform/AppFolders.h"

#include "engine/core/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kAppFolderName = "tessvale";

// A variable set to an empty string counts as unset, so callers move on to their fallback.
std::optional<std::filesystem::path> EnvPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path HomeFolder() {
    if (auto home = EnvPath("HOME")) return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    Log::Warn("Neither $HOME nor the user database gives a home folder; using the current folder");
    return ".";
}

// $<xdgVariable>/tessvale, or $HOME/<fallback>/tessvale. XDG variables holding relative paths
// are invalid and ignored, as the XDG base directory rules require.
std::filesystem::path XdgFolder(const char* xdgVariable, const char* fallback) {
    if (auto base = EnvPath(xdgVariable); base && base->is_absolute()) return *base / kAppFolderName;
    return HomeFolder() / fallback / kAppFolderName;
}

}  // namespace

// An override is used exactly as given: the application's folder name is not appended, and a
// relative path stays relative.
AppFolders::AppFolders(std::filesystem::path assetsPath, AppFolderOverrides overrides)
    : assetsPath_(std::move(assetsPath)),
      persistentDataPath_(overrides.dataDir ? *overrides.dataDir : XdgFolder("XDG_DATA_HOME", ".local/share")),
      configPath_(overrides.configDir ? *overrides.configDir : XdgFolder("XDG_CONFIG_HOME", ".config")) {}

bool AppFolders::EnsurePersistentDataPath() const { return EnsureFolder(persistentDataPath_, "data"); }

bool AppFolders::EnsureConfigPath() const { return EnsureFolder(configPath_, "config"); }

bool EnsureFolder(const std::filesystem::path& folder, const char* purpose) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The return value of create_directories is no guide, since it is false for a folder that
    // already exists. Success is judged by the error code and by a directory really being there.
    if (!error && std::filesystem::is_directory(folder, error)) return true;
    // Something other than a directory can hold the path without any error being set; this gives
    // the log line a reason.
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    Log::Error("Cannot create the {} folder {}: {}", purpose, folder.string(), error.message());
    return false;
}

}  // namespace engine

#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// Folder overrides from the command line (--data-dir and the like).
struct AppFolderOverrides {
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> configDir;
};

// Where the game reads and writes its files. Paths are worked out once, at construction, from
// the overrides and the XDG environment variables; folders are only created when asked.
class AppFolders {
public:
    explicit AppFolders(std::filesystem::path assetsPath, AppFolderOverrides overrides = {});

    // --data-dir, else $XDG_DATA_HOME/tessvale, else $HOME/.local/share/tessvale.
    const std::filesystem::path& PersistentDataPath() const { return persistentDataPath_; }
    // The config override, else $XDG_CONFIG_HOME/tessvale, else $HOME/.config/tessvale.
    const std::filesystem::path& ConfigPath() const { return configPath_; }
    const std::filesystem::path& AssetsPath() const { return assetsPath_; }
    std::filesystem::path StreamingAssetsPath() const { return assetsPath_ / "StreamingAssets"; }

    // Create the folder if needed; log an error naming it and return false when that fails.
    bool EnsurePersistentDataPath() const;
    bool EnsureConfigPath() const;

private:
    std::filesystem::path assetsPath_;
    std::filesystem::path persistentDataPath_;
    std::filesystem::path configPath_;
};

// Creates `folder` and its parents; logs an error naming `purpose` and the folder on failure.
bool EnsureFolder(const std::filesystem::path& folder, const char* purpose);

}  // namespace engine

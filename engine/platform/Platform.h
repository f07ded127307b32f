#pragma once
// The device services of the engine: folders, the preference store, the credential store,
// device state, the service settings.
// Plugged into the engine as a subsystem; the static facades below read the running
// engine's instance, as game code expects (PlayerPrefs::GetInt("MuteState")).

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/platform/AppFolders.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ServiceSettings.h"

namespace engine {

class PlatformServices final : public EngineSubsystem {
public:
    explicit PlatformServices(AppFolders folders, DeviceInfo device = DeviceInfo::FromEnvironment());
    ~PlatformServices() override;

    // The running engine's services (asserts that they were installed).
    static PlatformServices& Get();

    const AppFolders& folders() const { return folders_; }
    PreferenceStore& prefs() { return *prefs_; }
    DeviceInfo& device() { return device_; }
    // Read from <config folder>/settings.json and the environment at construction.
    ServiceSettings& settings() { return settings_; }
    // Secrets (sign-in tokens). Unless one is installed, a 0600 file "credentials.json" in the
    // persistent data folder; the app installs the desktop's (keyring first).
    CredentialStore& credentials();
    void SetCredentialStore(std::unique_ptr<CredentialStore> store) { credentials_ = std::move(store); }

    // Preferences are written at the end of a frame in which they changed.
    void EndFrame() override;

private:
    AppFolders folders_;
    DeviceInfo device_;
    std::unique_ptr<PreferenceStore> prefs_;
    ServiceSettings settings_;
    std::unique_ptr<CredentialStore> credentials_;
};

// The preference store of the running engine.
class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

// Folders and device state of the running engine.
class Application {
public:
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string systemLanguage();
    static ScreenSettings& screen();
    static QualitySettings& quality();
    // Whether the game's window has the focus (true without a window).
    static bool isFocused();
};

}  // namespace engine

/*
 * Builds the device services from the folders it is given and forwards the static facades to the
 * running engine's instance. Construction prepares the data folder and loads preferences and
 * settings; after that, changed preferences are written at each frame's end and once more at
 * destruction. The facades look the services up on each call and hold no state of their own.
 */
#include "engine/platform/Platform.h"

#include "engine/core/AtomicFile.h"

#include <cassert>

namespace engine {

// The order matters: the persistent folder is ensured first, then stale temp files are removed
// from it, and only then does the preference store load its file from there.
PlatformServices::PlatformServices(AppFolders folders, DeviceInfo device)
    : folders_(std::move(folders)), device_(std::move(device)) {
    folders_.EnsurePersistentDataPath();
    RemoveStaleTempFiles(folders_.PersistentDataPath());
    prefs_ = std::make_unique<PreferenceStore>(folders_.PersistentDataPath() / "prefs.json");
    settings_ = ServiceSettings::Load(folders_.ConfigPath() / "settings.json");
}

// Catches changes made after the last EndFrame; Save returns at once when nothing changed.
PlatformServices::~PlatformServices() { prefs_->Save(); }

PlatformServices& PlatformServices::Get() {
    auto* services = Engine::Current().GetSubsystem<PlatformServices>();
    assert(services && "PlatformServices not installed");
    return *services;
}

// Created on first use, so an app that installs its own store beforehand never causes the file
// store to be made. Installing one later destroys the old store, and references returned earlier
// end with it.
CredentialStore& PlatformServices::credentials() {
    if (!credentials_) credentials_ = CreateFileCredentialStore(folders_.PersistentDataPath() / "credentials.json");
    return *credentials_;
}

// A failed save leaves the store dirty, so it is tried again at the end of the next frame.
void PlatformServices::EndFrame() {
    if (prefs_->IsDirty()) prefs_->Save();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return PlatformServices::Get().prefs().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return PlatformServices::Get().prefs().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return PlatformServices::Get().prefs().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, int value) { PlatformServices::Get().prefs().SetInt(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { PlatformServices::Get().prefs().SetFloat(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    PlatformServices::Get().prefs().SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) { return PlatformServices::Get().prefs().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { PlatformServices::Get().prefs().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { PlatformServices::Get().prefs().DeleteAll(); }
void PlayerPrefs::Save() { PlatformServices::Get().prefs().Save(); }

std::string Application::persistentDataPath() {
    return PlatformServices::Get().folders().PersistentDataPath().string();
}
std::string Application::streamingAssetsPath() {
    return PlatformServices::Get().folders().StreamingAssetsPath().string();
}
std::string Application::systemLanguage() { return PlatformServices::Get().device().language; }
ScreenSettings& Application::screen() { return PlatformServices::Get().device().screen; }
QualitySettings& Application::quality() { return PlatformServices::Get().device().quality; }
// Asks the engine directly instead of through Get(), which would assert: without platform services
// the answer is true.
bool Application::isFocused() {
    auto* services = Engine::Current().GetSubsystem<PlatformServices>();
    return !services || services->device().focused;
}

}  // namespace engine

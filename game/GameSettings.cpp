/*
 * Moves the player's settings between the preference store and the running game. Load reads each
 * key and replaces values the game does not offer, Save writes the same keys back, and Apply hands
 * the values to the audio, the quality settings, the window and the overlay. ApplyStoredSettings
 * chains Load and Apply, then loads the key bindings. Load and Save must agree on key names and
 * encodings, above all on the inverted mute key.
 */
#include "game/GameSettings.h"

#include <algorithm>

#include "dozer/ControlBindings.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "game/AudioManager.h"
#include "game/OverlayHooks.h"

using namespace engine;

GameSettings GameSettings::Load() {
    GameSettings s;
    // A stored 12 becomes 10 and a stored -3 becomes 0, which keeps the fraction computed in Apply
    // between 0 and 1.
    s.musicVolume = std::clamp(PlayerPrefs::GetInt("MusicVolume", s.musicVolume), 0, kVolumeSteps);
    s.effectsVolume = std::clamp(PlayerPrefs::GetInt("EffectsVolume", s.effectsVolume), 0, kVolumeSteps);
    s.muted = PlayerPrefs::GetInt("MuteState", 1) == 0;  // the mute button's key: 1 means sound on
    s.shadows = PlayerPrefs::GetInt("Shadows", 1) != 0;
    s.fullscreen = PlayerPrefs::GetInt("Fullscreen", 0) != 0;
    const int percent = PlayerPrefs::GetInt("ResolutionScale", 100);
    // These values are choices, not a range, so a stored 80 becomes 100 and is not moved to the
    // nearest choice; the frame cap and language below work alike.
    s.resolutionPercent = percent == 50 || percent == 75 ? percent : 100;
    const int cap = PlayerPrefs::GetInt("FrameCap", -1);
    s.frameCap = cap == 0 || cap == 30 || cap == 60 ? cap : -1;
    const int language = PlayerPrefs::GetInt("ChosenLanguage", -1);
    s.language = language == 0 || language == 1 ? language : -1;
    return s;
}

void GameSettings::Save() const {
    PlayerPrefs::SetInt("MusicVolume", musicVolume);
    PlayerPrefs::SetInt("EffectsVolume", effectsVolume);
    PlayerPrefs::SetInt("MuteState", muted ? 0 : 1);
    PlayerPrefs::SetInt("Shadows", shadows ? 1 : 0);
    PlayerPrefs::SetInt("Fullscreen", fullscreen ? 1 : 0);
    PlayerPrefs::SetInt("ResolutionScale", resolutionPercent);
    PlayerPrefs::SetInt("FrameCap", frameCap);
    PlayerPrefs::SetInt("ChosenLanguage", language);
    PlayerPrefs::Save();
}

void GameSettings::Apply() const {
    // The cast comes before the division: 8 steps give 0.8, where integer division would give 0.
    AudioListener::SetMixVolume(AudioMix::Music, float(musicVolume) / kVolumeSteps);
    AudioListener::SetMixVolume(AudioMix::Effects, float(effectsVolume) / kVolumeSteps);
    if (AudioManager* manager = AudioManager::instance.Get()) {
        manager->muted = muted;
        manager->SetMute(muted);  // also turns the mute button's icon
    } else {
        // Without a manager the mute goes straight to the listener's volume.
        AudioListener::SetVolume(muted ? 0.0f : 1.0f);
    }
    Application::quality().shadows = shadows;
    Application::quality().resolutionScale = float(resolutionPercent) / 100.0f;
    Application::quality().frameCap = frameCap;
    if (RenderSystem* render = RenderSystem::Current()) render->backend().SetFullscreen(fullscreen);
    // At -1 the overlay keeps the language it has; otherwise it is set only when it differs from
    // the stored choice.
    if (language >= 0) {
        if (auto* overlay = GameObject::FindObjectOfType<GameLanguageSwitch>()) {
            if (overlay->languageIndex() != language) overlay->SetLanguageIndex(language);
        } else {
            Log::Debug("No overlay in this scene; the chosen language waits for one");
        }
    }
}

void ApplyStoredSettings() {
    GameSettings::Load().Apply();
    ControlBindings::Load();  // says so once per scene when the stored bindings cannot be used
}

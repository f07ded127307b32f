/*
 * Gives each entry of the sound table its own audio source, then starts and stops those sources by
 * name. Awake has to run first, because Play and Stop do nothing for an entry without a source.
 * Muting sets the global listener volume and leaves the sources running, and the choice is stored
 * for the next start.
 */
#include "game/AudioManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/Platform.h"
#include "game/GameSettings.h"

using namespace engine;

Ref<AudioManager> AudioManager::instance;

void AudioManager::Reflect(FieldVisitor& v) {
    v("sounds", sounds);
    v("mutedSprite", mutedSprite);
    v("notMutedSprite", notMutedSprite);
    v("muteImage", muteImage);
}

void AudioManager::Awake() {
    // An extra manager leaves here, before it adds sources or touches the mute state.
    if (!engine::ClaimSingleInstance(instance, this)) return;
    for (Sound& sound : sounds) {
        auto* source = gameObject()->AddComponent<AudioSource>();
        source->playOnAwake = false;  // started below, after the clip is in place
        source->SetClip(sound.clip.shared());
        source->volume = sound.volume;
        source->pitch = sound.pitch;
        source->loop = sound.loop;
        source->playOnAwake = sound.playOnAwake;
        sound.source = source;
        if (sound.playOnAwake) source->Play();
    }
    // Stored as 1 for audible and 0 for muted; with nothing saved the default 1 gives muted =
    // false.
    muted = PlayerPrefs::GetInt("MuteState", 1) == 0;
    SetMute(muted);
}

// After every Awake of the scene, so that the overlay is there to take the chosen language.
void AudioManager::Start() {
    if (instance.Get() == this) ApplyStoredSettings();
}

Sound* AudioManager::Find(std::string_view name) {
    for (Sound& sound : sounds)
        if (sound.name == name) return &sound;
    Log::Error("Sound: {} not found!", name);
    return nullptr;
}

void AudioManager::Play(std::string_view name) {
    Sound* sound = Find(name);
    if (sound && sound->source && !sound->source->isPlaying()) sound->source->Play();
}

void AudioManager::Stop(std::string_view name) {
    Sound* sound = Find(name);
    if (sound && sound->source && sound->source->isPlaying()) sound->source->Stop();
}

void AudioManager::ToggleMute() {
    muted = !muted;
    SetMute(muted);
}

// Leaves the muted field alone: Awake and ToggleMute set it before calling, and ToggleMute flips
// from that field.
void AudioManager::SetMute(bool mute) {
    AudioListener::SetVolume(mute ? 0.0f : 1.0f);
    if (muteImage) muteImage->sprite = mute ? mutedSprite : notMutedSprite;
    PlayerPrefs::SetInt("MuteState", mute ? 0 : 1);
}

void PlaySound(std::string_view name) {
    if (AudioManager* manager = AudioManager::instance.Get()) manager->Play(name);
}

#pragma once
// Plays the game's one-shot and ambient sounds by name from a table set in the scene, one
// audio source per sound, and owns the global mute switch ("MuteState"). At the scene's start it
// applies the player's stored settings (game/GameSettings.h).

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

struct Sound {
    std::string name;  // compared exactly, case-sensitive
    engine::AssetRef<engine::AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    engine::Ref<engine::AudioSource> source;  // made by the manager

    void Reflect(engine::FieldVisitor& v) {
        v("name", name);
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
    }
};

class AudioManager final : public engine::Behaviour {
    TESSVALE_COMPONENT(AudioManager)
public:
    static engine::Ref<AudioManager> instance;

    std::vector<Sound> sounds;
    bool muted = false;
    std::string mutedSprite;  // resource paths of the mute button's two looks
    std::string notMutedSprite;
    engine::Ref<engine::Image> muteImage;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    // Plays the named sound unless it is already playing.
    void Play(std::string_view name);
    void Stop(std::string_view name);
    void ToggleMute();
    void SetMute(bool mute);

private:
    Sound* Find(std::string_view name);
};

// Plays a sound through the live audio manager; nothing when the scene has none.
void PlaySound(std::string_view name);

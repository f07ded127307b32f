#pragma once
// A sound channel on an object: a clip played at a volume and pitch, once or looping.
// Without a sound device, playback time follows wall-clock time (sound is not slowed by the
// time scale) and the pitch, so "is it playing" and "where is it" behave the same with or
// without a device. With one, the AudioSystem plays the source and the device's playback
// position is the truth, read back once per frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

namespace engine {

class AudioSystem;

// Which of the player's volume settings a source follows.
enum class AudioMix { Effects = 0, Music = 1 };

class AudioSource final : public Behaviour {
    TESSVALE_COMPONENT(AudioSource)

public:
    // Scene settings.
    AssetRef<AudioClip> clipRef;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float dopplerLevel = 1.0f;
    float spatialBlend = 0.0f;  // 0 = flat, 1 = positional (a device plays 0.5 and above positionally)
    AudioMix mix = AudioMix::Effects;

    void Reflect(FieldVisitor& v) override;

    AudioClip* clip() const { return clipRef.Get(); }
    void SetClip(std::shared_ptr<AudioClip> clip);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` over whatever the source plays, without changing its state.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    bool isPlaying() const { return playing_; }
    // Playback position in seconds within the clip.
    float time() const { return float(time_); }
    void SetTime(float seconds);
    size_t oneShotCount() const { return oneShots_.size(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    ~AudioSource() override;

    // Advances playback by `seconds` of wall-clock time (called every frame; the main
    // clip's time stays put while a device plays the source).
    void Advance(double seconds);

private:
    friend class AudioSystem;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        double time;
        bool sent = false;  // handed to the device
    };
    // Every change of playing / paused / position counts up, so the device applies it once.
    void Changed() { ++commandSerial_; }

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    std::vector<OneShot> oneShots_;
    AudioSystem* system_ = nullptr;  // set while an AudioSystem tracks this source
    bool deviceTimed_ = false;       // a device plays the main clip and keeps its time
    uint32_t commandSerial_ = 0;
    uint32_t stopSerial_ = 0;  // counts Stop calls (they silence the one-shots too)
};

// The listener's master volume (0 mutes every source).
class AudioListener final : public Component {
    TESSVALE_COMPONENT(AudioListener)

public:
    static float volume();
    static void SetVolume(float value);
    // The volume of one mix (music or effects), times the master volume; 1 by default.
    static float mixVolume(AudioMix mix);
    static void SetMixVolume(AudioMix mix, float value);
};

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine

#pragma once
// The dozer's engine sound: an idle loop while the tracks have no input, a drive loop whose
// pitch rises with the track input, and one-shot clips when driving starts and ends (they
// alternate: start, end, start, ...). StartSound opens the channels when a level opens;
// StopSound fades them out over a second of real time and removes them.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class DozerController;

class DozerAudio final : public engine::Behaviour {
    TESSVALE_COMPONENT(DozerAudio)

public:
    static constexpr float kFadeOutSeconds = 1.0f;

    float totalVolume = 1.0f;
    engine::AssetRef<engine::AudioClip> accelClip;
    engine::AssetRef<engine::AudioClip> idleClip;
    engine::AssetRef<engine::AudioClip> startDriveClip;
    engine::AssetRef<engine::AudioClip> endDriveClip;
    float lowPitchMin = 1.0f;
    float lowPitchMax = 6.0f;
    float maxRolloffDistance = 500.0f;
    float dopplerLevel = 1.0f;
    bool useDoppler = true;
    engine::Ref<engine::AudioSource> m_source_drive;
    engine::Ref<engine::AudioSource> m_source_idle;
    engine::Ref<engine::AudioSource> m_source_start_or_stop;
    bool playedDriveStart = false;
    bool playedDriveEnd = false;
    bool m_StartedSound = false;
    engine::Ref<DozerController> m_DozerController;
    float crossfadeSpeed = 1.0f;
    engine::RoutineId stopAudioRoutine{};

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;

    void StartSound();
    void StopSound();
    // True while a fade-out is under way.
    bool fadingOut() const { return fading_; }

private:
    engine::Routine StopAudioRoutine();
    void PlayOneShot(const engine::AssetRef<engine::AudioClip>& clip);
    bool Plays(const engine::AssetRef<engine::AudioClip>& clip) const;
    void RemoveChannels();

    bool fading_ = false;
};

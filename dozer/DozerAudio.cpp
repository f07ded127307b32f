/*
 * Plays a dozer's engine sound on three audio sources: a drive loop, an idle loop and one channel
 * shared by the start and end clips. StartSound must run first, as it creates the channels and
 * finds the DozerController whose input and idling state Update turns into pitch and volume each
 * frame. StopSound hands the channels to a coroutine that fades and then removes them.
 */
#include "dozer/DozerAudio.h"

#include <algorithm>

#include "dozer/AudioChannel.h"
#include "dozer/DozerController.h"
#include "engine/core/Log.h"

using namespace engine;

void DozerAudio::Reflect(FieldVisitor& v) {
    v("totalVolume", totalVolume);
    v("accelClip", accelClip);
    v("idleClip", idleClip);
    v("startDriveClip", startDriveClip);
    v("endDriveClip", endDriveClip);
    v("lowPitchMin", lowPitchMin);
    v("lowPitchMax", lowPitchMax);
    v("maxRolloffDistance", maxRolloffDistance);
    v("dopplerLevel", dopplerLevel);
    v("useDoppler", useDoppler);
    v("crossfadeSpeed", crossfadeSpeed);
}

void DozerAudio::StartSound() {
    // A fade still running would remove the new channels; old channels must not pile up.
    if (stopAudioRoutine) StopCoroutine(stopAudioRoutine);
    stopAudioRoutine = {};
    fading_ = false;
    RemoveChannels();

    m_DozerController = GetComponent<DozerController>();
    if (!m_DozerController)
        Log::Error("DozerAudio on '{}': no DozerController on the object; the engine stays idle", gameObject()->name());
    m_source_drive = AddSilentLoopChannel(gameObject(), accelClip.shared(), maxRolloffDistance);
    m_source_idle = AddSilentLoopChannel(gameObject(), idleClip.shared(), maxRolloffDistance);
    AudioSource* oneShot = AddSilentLoopChannel(gameObject(), startDriveClip.shared(), maxRolloffDistance);
    // The helper returns a silent loop that is already playing; this channel must instead be
    // audible, play once and wait for PlayOneShot.
    oneShot->volume = totalVolume;
    oneShot->loop = false;
    oneShot->Stop();
    m_source_start_or_stop = oneShot;
    // Keeps a dozer that starts out idling from playing the end clip before it has driven.
    playedDriveEnd = true;
    m_StartedSound = true;
}

void DozerAudio::StopSound() {
    Log::Debug("STopAUdio");
    if (stopAudioRoutine) StopCoroutine(stopAudioRoutine);
    stopAudioRoutine = StartCoroutine(StopAudioRoutine());
}

void DozerAudio::Update() {
    if (!m_StartedSound) return;
    const DozerController* dozer = m_DozerController.Get();
    AudioSource* drive = m_source_drive.Get();
    AudioSource* idle = m_source_idle.Get();
    AudioSource* oneShot = m_source_start_or_stop.Get();
    if (!dozer || !drive || !idle || !oneShot) return;
    const float u = dozer->TotalAccelInputAbs();
    const float dt = Time::deltaTime();

    // With limits 1 and 3, an input of 0.5 gives pitch 2; the clamp holds larger inputs at 3.
    drive->pitch = std::max(lowPitchMin, std::min(lowPitchMin * (1.0f - u) + lowPitchMax * u, lowPitchMax));
    drive->dopplerLevel = useDoppler ? dopplerLevel : 0.0f;

    const float k = dt * crossfadeSpeed;
    idle->volume = idle->volume * (1.0f - k) + (u == 0.0f ? totalVolume : 0.0f) * k;

    // Each flag bars its clip until the other clip has been played, so a clip sounds once per
    // change and not every frame.
    if (!dozer->idling && !playedDriveStart) {
        playedDriveStart = true;
        playedDriveEnd = false;
        PlayOneShot(startDriveClip);
    }
    if (dozer->idling && !playedDriveEnd) {
        playedDriveStart = false;
        playedDriveEnd = true;
        PlayOneShot(endDriveClip);
    }
    // The start clip sounds nearly full, the end clip at a small fraction (dt / its length).
    if (Plays(startDriveClip) && startDriveClip->length() > 0.0f)
        oneShot->volume = totalVolume * (1.0f - dt / startDriveClip->length());
    // For 2 s clips at dt = 0.02, the start clip gets 0.99 of totalVolume and the end clip 0.01.
    if (Plays(endDriveClip) && endDriveClip->length() > 0.0f)
        oneShot->volume = totalVolume * (dt / endDriveClip->length());

    // Eases by dt alone, so crossfadeSpeed affects just the idle loop.
    drive->volume = drive->volume * (1.0f - dt) + (dozer->idling ? 0.0f : totalVolume) * dt;
}

void DozerAudio::PlayOneShot(const AssetRef<AudioClip>& clip) {
    AudioSource* channel = m_source_start_or_stop.Get();
    if (!channel) return;
    channel->SetClip(clip.shared());  // from its beginning
    channel->Play();
}

// The start and end clips share a channel, so the clip must match too. A missing clip gives false,
// which guards the length() calls in Update.
bool DozerAudio::Plays(const AssetRef<AudioClip>& clip) const {
    const AudioSource* channel = m_source_start_or_stop.Get();
    return clip && channel && channel->isPlaying() && channel->clip() == clip.Get();
}

Routine DozerAudio::StopAudioRoutine() {
    // A second StopSound restarts a running fade from where it stands (the channels still go).
    if (!m_StartedSound && !fading_) co_return;
    // Stops Update from raising the volumes again during the fade, while fading_ lets another
    // StopSound past the check above.
    m_StartedSound = false;
    fading_ = true;
    float timer = kFadeOutSeconds;
    while (true) {
        // Real time: the game slows its clock while a level ends.
        const float dt = Time::unscaledDeltaTime();
        // Volume drops by 1 per real second, so a channel at 0.5 is silent after half a second;
        // kFadeOutSeconds sets when the channels go.
        for (AudioSource* channel : {m_source_drive.Get(), m_source_start_or_stop.Get(), m_source_idle.Get()})
            if (channel) channel->volume = std::max(0.0f, channel->volume - dt);
        timer -= dt;
        co_await WaitForSecondsRealtime(dt);
        if (timer <= 0.0f) {
            RemoveChannels();
            fading_ = false;
            stopAudioRoutine = {};
            co_return;
        }
    }
}

// Destroys every AudioSource on the object, including any that StartSound did not add, so other
// sounds need an object of their own.
void DozerAudio::RemoveChannels() {
    for (AudioSource* source : GetComponents<AudioSource>()) Destroy(source);
    m_source_drive = nullptr;
    m_source_idle = nullptr;
    m_source_start_or_stop = nullptr;
}

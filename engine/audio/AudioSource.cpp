/*
 * Keeps the play, pause and position state of a sound source and moves its clock when no device
 * does. Commands such as Play and Stop only alter this state and count up commandSerial_;
 * AudioSystem compares that count with the one it last applied and then drives the voice. Advance,
 * run from Update, moves the main clip only while deviceTimed_ is false, but ages one-shots either
 * way. The listener and mix volumes are globals shared by every source.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void AudioSource::Reflect(FieldVisitor& v) {
    v("clip", clipRef);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("mute", mute);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("dopplerLevel", dopplerLevel);
    v("spatialBlend", spatialBlend);
}

// Rewinds but leaves playing_ as it is, so a playing source goes on with the new clip from its
// start.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clipRef.Set(std::move(clip));
    time_ = 0.0;
    Changed();
}

void AudioSource::Play() {
    if (!clip()) return;
    // A stopped source starts where its time was set; a playing one restarts.
    if (playing_) time_ = 0.0;
    playing_ = true;
    paused_ = false;
    Changed();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
    // AudioSystem compares this count with the one stored for each pooled voice, and so silences
    // one-shots already handed over.
    ++stopSerial_;
    Changed();
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    Changed();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    Changed();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (clip) oneShots_.push_back({std::move(clip), volumeScale, 0.0});
}

void AudioSource::SetTime(float seconds) {
    const float length = clip() ? clip()->length() : 0.0f;
    // Without a clip the length is 0, so whatever time is asked for becomes 0.
    time_ = std::clamp(double(seconds), 0.0, double(std::max(0.0f, length)));
    Changed();
}

void AudioSource::OnEnable() {
    if (AudioSystem* system = AudioSystem::Find()) system->Track(this);
    if (playOnAwake && clip()) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (system_) system_->Untrack(this);
}

AudioSource::~AudioSource() {
    if (system_) system_->Untrack(this);
}

void AudioSource::Update() { Advance(Time::unscaledDeltaTime()); }

void AudioSource::Advance(double seconds) {
    const double step = seconds * std::max(0.0f, pitch);
    if (playing_ && !paused_ && clip() && !deviceTimed_) {
        const double length = clip()->length();
        time_ += step;
        if (time_ >= length) {
            if (loop && length > 0.0) {
                // Keeps the overshoot: 2.5 s into a 2 s clip becomes 0.5 s.
                time_ = std::fmod(time_, length);
            } else {
                playing_ = false;
                time_ = 0.0;
            }
        }
    }
    // One-shots age even while the main clip is paused.
    for (auto& shot : oneShots_) shot.time += step;
    // A one-shot waits for the device to take it, however short it is.
    const bool device = system_ && system_->hasDevice();
    std::erase_if(oneShots_, [device](const OneShot& s) { return s.time >= s.clip->length() && (s.sent || !device); });
}

namespace {
float gListenerVolume = 1.0f;
float gMixVolumes[2] = {1.0f, 1.0f};
}  // namespace

float AudioListener::volume() { return gListenerVolume; }
void AudioListener::SetVolume(float value) { gListenerVolume = std::clamp(value, 0.0f, 1.0f); }
float AudioListener::mixVolume(AudioMix mix) { return gMixVolumes[mix == AudioMix::Music ? 1 : 0]; }
void AudioListener::SetMixVolume(AudioMix mix, float value) {
    gMixVolumes[mix == AudioMix::Music ? 1 : 0] = std::clamp(value, 0.0f, 1.0f);
}

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>();
    registry.Register<AudioListener>();
}

}  // namespace engine

/*
 * Carries the state of tracked audio sources to backend voices and brings the device's position
 * back. Track gives a source a binding, with a voice if the device has one left, and Untrack takes
 * it away. LateFrame does the work: it places the listener first, because the sources' velocities
 * are relative to it, then syncs each binding, starts its new one-shots, and finally frees pooled
 * voices that are done. Commands travel as serial counts, so a change made several times between
 * frames is applied once, in its final state.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

constexpr size_t kMaxPooledVoices = 32;
// A teleport is not a sound moving at thousands of metres a second.
constexpr float kMaxDopplerSpeed = 150.0f;

}  // namespace

// A null backend pointer is replaced by the null backend, so backend_ can be used without a check
// everywhere else.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : CreateNullAudioBackend()) {
    // Sources enabled before the system existed are tracked from now on.
    if (Engine::HasCurrent())
        for (AudioSource* source : GameObject::FindObjectsOfType<AudioSource>()) Track(source);
}

// Sources may outlive the system: clearing system_ keeps their OnDisable and destructor from
// calling back into it, and clearing deviceTimed_ hands the clock back to Advance.
AudioSystem::~AudioSystem() {
    for (Binding& binding : bindings_) {
        if (AudioSource* source = binding.ref.Get()) {
            source->system_ = nullptr;
            source->deviceTimed_ = false;
        }
        if (binding.voice) backend_->DestroyVoice(binding.voice);
    }
    for (PooledVoice& pooled : pool_) backend_->DestroyVoice(pooled.voice);
}

AudioSystem* AudioSystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSubsystem<AudioSystem>() : nullptr;
}

void AudioSystem::Track(AudioSource* source) {
    // Tracking the same source twice would give it two bindings and two voices.
    if (!source || source->system_ == this) return;
    source->system_ = this;
    Binding binding;
    binding.source = source;
    binding.ref = source;
    if (backend_->hasDevice()) {
        binding.voice = backend_->CreateVoice();
        if (!binding.voice && !warnedNoVoices_) {
            warnedNoVoices_ = true;
            Log::Warn("Sound: the device has no channel left for '{}'; it plays unheard", source->name());
        }
    }
    // Without a voice the source keeps its own time, and LateFrame tries again for a voice while
    // it plays.
    source->deviceTimed_ = binding.voice != 0;
    bindings_.push_back(std::move(binding));
}

void AudioSystem::Untrack(AudioSource* source) {
    if (!source || source->system_ != this) return;
    source->system_ = nullptr;
    source->deviceTimed_ = false;
    // Pooled voices stay in the pool for reuse; only the source's own voice is destroyed, further
    // down.
    for (PooledVoice& pooled : pool_) {
        if (pooled.busy && pooled.owner.Get() == source) {
            backend_->Stop(pooled.voice);
            backend_->SetClip(pooled.voice, nullptr, false);
            pooled.Release();
        }
    }
    auto it =
        std::find_if(bindings_.begin(), bindings_.end(), [source](const Binding& b) { return b.source == source; });
    if (it == bindings_.end()) return;
    if (it->voice) backend_->DestroyVoice(it->voice);
    *it = std::move(bindings_.back());
    // The last binding has taken the freed slot, so bindings_ keeps no particular order.
    bindings_.pop_back();
}

size_t AudioSystem::voiceCount() const {
    return size_t(std::count_if(bindings_.begin(), bindings_.end(), [](const Binding& b) { return b.voice != 0; }));
}

size_t AudioSystem::oneShotVoicesInUse() const {
    return size_t(std::count_if(pool_.begin(), pool_.end(), [](const PooledVoice& p) { return p.busy; }));
}

ListenerPose AudioSystem::CurrentListener(double dt) {
    Transform* transform = nullptr;
    if (listenerProvider_) {
        transform = listenerProvider_();
    } else if (GameObject* camera = GameObject::FindWithTag("MainCamera")) {
        transform = camera->transform();
    }
    ListenerPose pose;
    if (transform) {
        pose.position = transform->position();
        pose.forward = transform->forward();
        pose.up = transform->up();
    }
    // On the first call there is no earlier position, so the velocity is zero. Later, a move of
    // 0.5 units in 0.02 s gives 25 units a second. ParamsFor uses the result in the same frame.
    listenerVelocity_ =
        hasListenerPosition_ && dt > 0.0 ? (pose.position - lastListenerPosition_) / float(dt) : Vector3{};
    lastListenerPosition_ = pose.position;
    hasListenerPosition_ = true;
    return pose;
}

VoiceParams AudioSystem::ParamsFor(Binding& binding, double dt) {
    const AudioSource& source = *binding.source;
    VoiceParams params;
    params.gain = source.mute
                      ? 0.0f
                      : std::max(0.0f, source.volume) * AudioListener::volume() * AudioListener::mixVolume(source.mix);
    params.pitch = std::max(0.0f, source.pitch);
    params.loop = source.loop;
    params.spatial = source.spatialBlend >= 0.5f;
    params.minDistance = source.minDistance;
    params.maxDistance = source.maxDistance;
    const Vector3 position = source.transform()->position();
    params.position = position;
    if (binding.hasLastPosition && dt > 0.0) {
        // Doppler from the motion relative to the listener, scaled per source (the device's
        // own Doppler factor is global).
        const Vector3 relative = (position - binding.lastPosition) / float(dt) - listenerVelocity_;
        // The clamp comes before the scaling: a relative speed of 400 with a dopplerLevel of 0.5
        // gives 150 x 0.5 = 75.
        params.velocity = Vector3::ClampMagnitude(relative, kMaxDopplerSpeed) * std::max(0.0f, source.dopplerLevel);
    }
    binding.lastPosition = position;
    binding.hasLastPosition = true;
    return params;
}

// Either pushes the source's state to its voice or reads the voice's state back, never both in one
// call. Needs a binding with a voice.
void AudioSystem::Sync(Binding& binding, const VoiceParams& params) {
    AudioSource& source = *binding.source;
    const std::shared_ptr<AudioClip>& clip = source.clipRef.shared();
    bool apply = binding.fresh || binding.serial != source.commandSerial_;
    const bool mono = params.spatial && clip && clip->channels() > 1;
    // A clip of several channels is mixed to one when positional, so crossing the spatialBlend
    // threshold swaps the buffer as well. Swapping stops the voice, hence the forced apply, which
    // restarts it at source.time_.
    if (clip != binding.clip || mono != binding.mono) {
        backend_->SetClip(binding.voice, clip, mono);
        binding.clip = clip;
        binding.mono = mono;
        apply = true;
    }
    backend_->SetParams(binding.voice, params);
    if (apply) {
        binding.serial = source.commandSerial_;
        binding.fresh = false;
        if (!source.playing_ || !clip) {
            backend_->Stop(binding.voice);
        } else if (source.paused_) {
            backend_->Pause(binding.voice, source.time_);
        } else {
            backend_->Play(binding.voice, source.time_);
        }
        // Reading back now could overwrite the position or playing state just commanded.
        return;
    }
    if (source.playing_ && !source.paused_) {
        if (backend_->IsPlaying(binding.voice)) {
            source.time_ = backend_->Position(binding.voice);
        } else {  // the device reached the end of a clip that does not loop
            source.playing_ = false;
            source.time_ = 0.0;
        }
    }
}

void AudioSystem::StartOneShots(Binding& binding, const VoiceParams& params) {
    AudioSource& source = *binding.source;
    for (auto& shot : source.oneShots_) {
        if (shot.sent) continue;
        // Marked before a voice is found, so a one-shot that gets none is dropped rather than
        // played late, and Advance can erase it once its time is up.
        shot.sent = true;
        auto free = std::find_if(pool_.begin(), pool_.end(), [](const PooledVoice& p) { return !p.busy; });
        if (free == pool_.end()) {
            // The pool grows on demand and its voices are kept until the system goes. At the
            // limit, or when the device refuses, the id is 0.
            const VoiceId voice = pool_.size() < kMaxPooledVoices ? backend_->CreateVoice() : 0;
            if (!voice) continue;  // every channel is busy: this one-shot goes unheard
            pool_.emplace_back().voice = voice;
            free = pool_.end() - 1;
        }
        free->owner = &source;
        free->stopSerial = source.stopSerial_;
        free->volumeScale = shot.volumeScale;
        free->clip = shot.clip;
        free->busy = true;
        VoiceParams shotParams = params;
        // The scale multiplies the source's gain: 0.8 with a volumeScale of 0.5 plays at 0.4.
        shotParams.gain *= std::max(0.0f, shot.volumeScale);
        shotParams.loop = false;
        backend_->SetClip(free->voice, shot.clip, params.spatial && shot.clip->channels() > 1);
        backend_->SetParams(free->voice, shotParams);
        backend_->Play(free->voice, 0.0);
    }
}

void AudioSystem::LateFrame() {
    if (!backend_->hasDevice()) return;
    const double dt = Time::unscaledDeltaTime();
    backend_->SetListener(CurrentListener(dt));

    for (Binding& binding : bindings_) {
        if (!binding.ref) continue;
        AudioSource& source = *binding.source;
        const VoiceParams params = ParamsFor(binding, dt);
        if (!binding.voice && source.playing_) {
            // A channel may have come free since: take it over from the source's own clock.
            if ((binding.voice = backend_->CreateVoice())) {
                binding.fresh = true;
                source.deviceTimed_ = true;
            }
        }
        if (binding.voice) Sync(binding, params);
        StartOneShots(binding, params);
        // Running one-shots follow their source's volume, pitch and position each frame, but never
        // its loop flag.
        for (PooledVoice& pooled : pool_) {
            if (!pooled.busy || pooled.owner.Get() != &source) continue;
            VoiceParams shotParams = params;
            shotParams.gain *= std::max(0.0f, pooled.volumeScale);
            shotParams.loop = false;
            backend_->SetParams(pooled.voice, shotParams);
        }
    }

    // One-shots end with their clip, or when their source stops or goes.
    for (PooledVoice& pooled : pool_) {
        if (!pooled.busy) continue;
        AudioSource* owner = pooled.owner.Get();
        // A one-shot started at stop count 3 is orphaned once Stop makes it 4, even if the source
        // plays again before this frame.
        const bool orphaned = !owner || owner->system_ != this || owner->stopSerial_ != pooled.stopSerial;
        if (orphaned || !backend_->IsPlaying(pooled.voice)) {
            backend_->Stop(pooled.voice);
            // Detaching the clip drops the voice's hold on it, so an idle pooled voice does not
            // keep a clip in memory.
            backend_->SetClip(pooled.voice, nullptr, false);
            pooled.Release();
        }
    }
    // Comes last, so that clips whose last holder was a voice released above can have their
    // buffers freed in this same frame.
    backend_->EndFrame();
}

}  // namespace engine

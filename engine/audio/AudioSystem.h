#pragma once
// Plays the scene's audio sources through a backend. With a device, each source gets a
// voice: its gain (volume x listener volume, 0 when muted), pitch, looping, position (when
// positional), distances and Doppler level are handed over every frame, its play / pause /
// stop / seek commands once, and its playback position and end are read back from the
// device. One-shots play on pooled extra voices. The listener follows a transform (the
// main camera's, given by the app). With the null backend sources keep their own time.

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

class AudioSource;
class Transform;

class AudioSystem final : public EngineSubsystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // The current engine's audio system, or null.
    static AudioSystem* Find();

    AudioBackend& backend() { return *backend_; }
    bool hasDevice() const { return backend_->hasDevice(); }

    // Where the listener is; by default the object tagged "MainCamera".
    void SetListenerProvider(std::function<Transform*()> provider) { listenerProvider_ = std::move(provider); }
    void SetDistanceModel(DistanceModel model) { backend_->SetDistanceModel(model); }

    // Called by AudioSource when it is enabled / disabled or destroyed.
    void Track(AudioSource* source);
    void Untrack(AudioSource* source);

    size_t voiceCount() const;  // voices held by sources
    size_t oneShotVoicesInUse() const;

    void LateFrame() override;

private:
    struct Binding {
        AudioSource* source = nullptr;
        Ref<AudioSource> ref;
        VoiceId voice = 0;
        std::shared_ptr<AudioClip> clip;  // what the voice holds
        bool mono = false;
        uint32_t serial = 0;
        bool fresh = true;  // no command applied yet
        Vector3 lastPosition;
        bool hasLastPosition = false;
    };
    struct PooledVoice {
        VoiceId voice = 0;
        Ref<AudioSource> owner;
        uint32_t stopSerial = 0;  // the owner's Stop count when the one-shot started
        float volumeScale = 1.0f;
        std::shared_ptr<AudioClip> clip;
        bool busy = false;
        void Release() { *this = PooledVoice{.voice = voice}; }
    };

    void Sync(Binding& binding, const VoiceParams& params);
    void StartOneShots(Binding& binding, const VoiceParams& params);
    VoiceParams ParamsFor(Binding& binding, double dt);
    ListenerPose CurrentListener(double dt);

    std::unique_ptr<AudioBackend> backend_;
    std::function<Transform*()> listenerProvider_;
    std::vector<Binding> bindings_;
    std::vector<PooledVoice> pool_;
    Vector3 lastListenerPosition_;
    bool hasListenerPosition_ = false;
    Vector3 listenerVelocity_;
    bool warnedNoVoices_ = false;
};

}  // namespace engine

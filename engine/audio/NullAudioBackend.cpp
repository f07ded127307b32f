// The null backend: no device, no voices; AudioSource keeps its own time.
#include "engine/audio/AudioBackend.h"

namespace engine {

namespace {

// Holds no state. CreateVoice gives 0, the id that stands for no voice, and hasDevice is false, so
// AudioSystem::LateFrame returns at once and deviceTimed_ stays false, which leaves the time to
// AudioSource::Advance.
class NullAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool hasDevice() const override { return false; }
    VoiceId CreateVoice() override { return 0; }
    void DestroyVoice(VoiceId) override {}
    void SetClip(VoiceId, const std::shared_ptr<AudioClip>&, bool) override {}
    void SetParams(VoiceId, const VoiceParams&) override {}
    void Play(VoiceId, double) override {}
    void Pause(VoiceId, double) override {}
    void Stop(VoiceId) override {}
    bool IsPlaying(VoiceId) override { return false; }
    bool IsPaused(VoiceId) override { return false; }
    double Position(VoiceId) override { return 0.0; }
    void SetListener(const ListenerPose&) override {}
    void SetDistanceModel(DistanceModel) override {}
};

}  // namespace

// Used by AudioSystem when it is given no backend, and by CreateDeviceAudioBackend when no device
// can be used.
std::unique_ptr<AudioBackend> CreateNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace engine

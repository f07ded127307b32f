#pragma once
// What the AudioSystem plays through: voices (one device channel each) that play a clip
// with a gain, pitch and position, and a listener. Two backends exist: OpenAL on a sound
// device or a loopback device (rendered on demand, for tests), and the null backend, which
// plays nothing and leaves timing to the sources themselves.
//
// Positions are in the engine's convention (left-handed, Y up, Z forward); a backend
// converts them to its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math/Vector3.h"

namespace engine {

class AudioClip;

using VoiceId = uint32_t;  // 0 = none

enum class DistanceModel { InverseClamped, LinearClamped };

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = false;  // false: heard flat, whatever the position
    Vector3 position;
    Vector3 velocity;  // already scaled by the source's Doppler level, relative to the listener
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

struct ListenerPose {
    Vector3 position;
    Vector3 forward{0.0f, 0.0f, 1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // True when the backend really plays: its playback positions are the truth.
    virtual bool hasDevice() const = 0;

    // A new voice, or 0 when the device has no channel left (or there is no device).
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    // Stops the voice and gives it `clip` (mono: downmixed for positional playback).
    // The clip's samples are uploaded once and shared by every voice that plays it.
    virtual void SetClip(VoiceId voice, const std::shared_ptr<AudioClip>& clip, bool mono) = 0;
    virtual void SetParams(VoiceId voice, const VoiceParams& params) = 0;
    // Plays from `seconds` into the clip (restarts a playing voice there).
    virtual void Play(VoiceId voice, double seconds) = 0;
    // Holds the voice at `seconds`; Play resumes it.
    virtual void Pause(VoiceId voice, double seconds) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) = 0;
    virtual bool IsPaused(VoiceId voice) = 0;
    // Playback position in seconds within the clip.
    virtual double Position(VoiceId voice) = 0;

    virtual void SetListener(const ListenerPose& pose) = 0;
    virtual void SetDistanceModel(DistanceModel model) = 0;
    // Once per frame, after the voices were updated: frees buffers of clips nobody holds.
    virtual void EndFrame() {}

    // Loopback only: mixes `frames` frames of interleaved stereo float samples into `out`.
    // Returns false for a backend that plays by itself (or plays nothing).
    virtual bool Render(float* out, int frames) { return false; }
    virtual int frequency() const { return 0; }
    virtual size_t uploadedBufferCount() const { return 0; }
};

// Plays nothing; sources keep their own time.
std::unique_ptr<AudioBackend> CreateNullAudioBackend();

// The sound device (the default one when `deviceName` is empty). Without one, logs once why
// and returns the null backend, so the game runs on in silence.
std::unique_ptr<AudioBackend> CreateDeviceAudioBackend(const std::string& deviceName = {});

// A device that mixes only when Render is called (deterministic; needs no sound card).
// Returns null with `error` set when OpenAL cannot make one.
std::unique_ptr<AudioBackend> CreateLoopbackAudioBackend(int frequency, std::string& error);

}  // namespace engine

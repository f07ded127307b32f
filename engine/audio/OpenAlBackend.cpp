// The OpenAL backend: one AL source per voice, one AL buffer per clip (and a mono downmix
// for positional playback of a stereo clip), on a sound device or a loopback device.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The engine is left-handed with Z forward; OpenAL is right-handed with -Z forward.
void ToAl(const Vector3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Flipping one axis changes the handedness: (1, 2, 3) becomes (1, 2, -3), and forward (0, 0,
    // 1) becomes (0, 0, -1).
    out[2] = -v.z;
}

// The clip as one or two channels: positional sounds need one (a downmix), and more than two
// channels are not played as such (the first two are). Empty when the clip plays as it is.
std::vector<int16_t> Remixed(const AudioClip& clip, bool mono) {
    const int channels = clip.channels();
    const auto& samples = clip.samples();
    const size_t frames = clip.frameCount();
    std::vector<int16_t> out;
    if (!mono && channels <= 2) return out;
    const int outChannels = mono ? 1 : 2;
    out.resize(frames * size_t(outChannels));
    for (size_t f = 0; f < frames; ++f) {
        // Samples are interleaved: with 2 channels, frame 3 begins at sample 6.
        const int16_t* frame = &samples[f * size_t(channels)];
        if (outChannels == 1) {
            int sum = 0;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            // The mean always fits 16 bits where the sum may not: 30000 and 20000 add up to 50000
            // but average 25000.
            out[f] = int16_t(std::lround(double(sum) / double(channels)));
        } else {
            out[2 * f] = frame[0];
            out[2 * f + 1] = frame[1];
        }
    }
    return out;
}

// Maps voice ids to AL sources and clips to AL buffers, and owns the context and the device. AL
// calls act on the current context, so methods bind theirs first. An id that is not in voices_ is
// ignored, or answered with false or 0.
class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback, int frequency)
        : device_(device), context_(context), loopback_(loopback), frequency_(frequency) {
        // Only a loopback device is rendered by hand. The pointer may still be null if the
        // function is not found, which Render checks.
        if (loopback_)
            renderSamples_ =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
        Bind();
        SetDistanceModel(DistanceModel::InverseClamped);
        // Doppler comes from the velocities the system hands over, already scaled per source.
        alDopplerFactor(1.0f);
        alSpeedOfSound(343.3f);
    }

    // The order matters: a buffer cannot be deleted while a source uses it, so sources go first;
    // the context must not be current when destroyed, and the device closes only after its context
    // is gone.
    ~OpenAlBackend() override {
        Bind();
        for (auto& [id, voice] : voices_) {
            alSourceStop(voice.source);
            alSourcei(voice.source, AL_BUFFER, 0);
            alDeleteSources(1, &voice.source);
        }
        voices_.clear();
        for (auto& [clip, entry] : buffers_) DeleteBuffers(entry);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }
    bool hasDevice() const override { return true; }
    int frequency() const override { return frequency_; }

    VoiceId CreateVoice() override {
        Bind();
        // Clears an error left by an earlier call, so the check below sees only alGenSources.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        // Devices have a limited number of sources. AudioSystem takes 0 as no voice: the source
        // keeps its own time, or the one-shot is dropped.
        if (alGetError() != AL_NO_ERROR) return 0;
        const VoiceId id = nextVoice_++;
        voices_[id] = Voice{source, nullptr};
        return id;
    }

    void DestroyVoice(VoiceId id) override {
        Voice* voice = Find(id);
        if (!voice) return;
        Bind();
        alSourceStop(voice->source);
        alSourcei(voice->source, AL_BUFFER, 0);
        alDeleteSources(1, &voice->source);
        voices_.erase(id);
    }

    // Leaves the voice stopped, with the new buffer attached or with none for a null or empty
    // clip. The caller has to call Play or Pause again.
    void SetClip(VoiceId id, const std::shared_ptr<AudioClip>& clip, bool mono) override {
        Voice* voice = Find(id);
        if (!voice) return;
        Bind();
        // OpenAL refuses to change the buffer of a playing or paused source, so it is stopped
        // first.
        alSourceStop(voice->source);
        alSourcei(voice->source, AL_BUFFER, 0);
        voice->clip = clip;
        if (!clip || clip->frameCount() == 0) return;
        // A one-channel clip asked for as mono uses its native buffer, so the same samples are not
        // uploaded twice.
        if (const ALuint buffer = BufferFor(clip, mono && clip->channels() > 1))
            alSourcei(voice->source, AL_BUFFER, ALint(buffer));
    }

    void SetParams(VoiceId id, const VoiceParams& p) override {
        Voice* voice = Find(id);
        if (!voice) return;
        Bind();
        const ALuint s = voice->source;
        alSourcef(s, AL_GAIN, std::max(0.0f, p.gain));
        // OpenAL refuses negative pitches; a pitch of 0 holds the sound (as AudioSource does).
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.0f, 255.0f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        ALfloat position[3] = {0, 0, 0}, velocity[3] = {0, 0, 0};
        if (p.spatial) {
            ToAl(p.position, position);
            ToAl(p.velocity, velocity);
        }
        // A flat sound is placed relative to the listener at distance zero, so it stays centred
        // wherever the listener goes; the rolloff of 0 below also turns off distance loss.
        alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
        alSourcefv(s, AL_POSITION, position);
        alSourcefv(s, AL_VELOCITY, velocity);
        const float minDistance = std::max(0.0f, p.minDistance);
        alSourcef(s, AL_REFERENCE_DISTANCE, minDistance);
        // Keeps the maximum from falling below the minimum: a minimum of 10 and a maximum of 5
        // give 10 for both.
        alSourcef(s, AL_MAX_DISTANCE, std::max(minDistance, p.maxDistance));
        alSourcef(s, AL_ROLLOFF_FACTOR, p.spatial ? 1.0f : 0.0f);
    }

    void Play(VoiceId id, double seconds) override {
        Voice* voice = Find(id);
        if (!voice || !voice->clip) return;
        Bind();
        alSourceStop(voice->source);
        // Set on a stopped source, the offset is held and used by the alSourcePlay that follows.
        alSourcef(voice->source, AL_SEC_OFFSET, float(std::max(0.0, seconds)));
        alSourcePlay(voice->source);
    }

    void Pause(VoiceId id, double seconds) override {
        Voice* voice = Find(id);
        if (!voice || !voice->clip) return;
        Bind();
        // A playing voice is held where the device has got to, and `seconds` is not used. It
        // matters only for a voice that is neither playing nor paused, such as one whose clip was
        // just set.
        if (State(*voice) == AL_PLAYING) {
            alSourcePause(voice->source);
        } else if (State(*voice) != AL_PAUSED) {
            // Start and hold at once, so that the position is kept for the resume.
            alSourcef(voice->source, AL_SEC_OFFSET, float(std::max(0.0, seconds)));
            alSourcePlay(voice->source);
            alSourcePause(voice->source);
        }
    }

    void Stop(VoiceId id) override {
        if (Voice* voice = Find(id)) {
            Bind();
            alSourceStop(voice->source);
        }
    }

    bool IsPlaying(VoiceId id) override {
        Voice* voice = Find(id);
        // A paused voice counts as not playing; State binds the context itself.
        return voice && State(*voice) == AL_PLAYING;
    }

    bool IsPaused(VoiceId id) override {
        Voice* voice = Find(id);
        return voice && State(*voice) == AL_PAUSED;
    }

    double Position(VoiceId id) override {
        Voice* voice = Find(id);
        // Also guards the division below against a clip rate of zero.
        if (!voice || !voice->clip || voice->clip->frequency() <= 0) return 0.0;
        Bind();
        // Samples, not seconds: exact at any clip rate.
        ALint sample = 0;
        alGetSourcei(voice->source, AL_SAMPLE_OFFSET, &sample);
        // Sample 11025 of a 22050 Hz clip is 0.5 s.
        return double(sample) / double(voice->clip->frequency());
    }

    void SetListener(const ListenerPose& pose) override {
        Bind();
        ALfloat position[3];
        ToAl(pose.position, position);
        ALfloat orientation[6];
        ToAl(pose.forward, orientation);
        ToAl(pose.up, orientation + 3);
        alListenerfv(AL_POSITION, position);
        alListenerfv(AL_ORIENTATION, orientation);
        // The voices' velocities already have the listener's motion taken out by
        // AudioSystem::ParamsFor; a moving listener here would count it twice.
        const ALfloat still[3] = {0, 0, 0};
        alListenerfv(AL_VELOCITY, still);
    }

    void SetDistanceModel(DistanceModel model) override {
        Bind();
        alDistanceModel(model == DistanceModel::LinearClamped ? AL_LINEAR_DISTANCE_CLAMPED
                                                              : AL_INVERSE_DISTANCE_CLAMPED);
    }

    void EndFrame() override {
        Bind();
        // A voice holds a shared_ptr to its clip, so an expired clip is attached to no voice and
        // its buffers can be deleted. Clips still in use elsewhere keep theirs for the next Play.
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                DeleteBuffers(it->second);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Render(float* out, int frames) override {
        if (!loopback_ || !renderSamples_ || frames <= 0) return false;
        Bind();
        // Writes interleaved stereo floats, the format CreateLoopbackAudioBackend asks for, so
        // `out` needs room for 2 x frames values: 960 for 480 frames.
        renderSamples_(device_, out, frames);
        return true;
    }

    size_t uploadedBufferCount() const override {
        size_t count = 0;
        // A clip played both flat and positionally can count twice, once for each form.
        for (const auto& [clip, entry] : buffers_) count += (entry.native ? 1 : 0) + (entry.mono ? 1 : 0);
        return count;
    }

private:
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<AudioClip> clip;  // keeps the buffer's clip alive while attached
    };
    // The weak_ptr tells when the clip is gone without keeping it alive. An AL name of 0 means
    // that form has not been uploaded.
    struct Buffers {
        std::weak_ptr<AudioClip> clip;
        ALuint native = 0;
        ALuint mono = 0;
    };

    void Bind() const {
        // The current context is shared by the whole process, so another backend may have changed
        // it since the last call.
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    Voice* Find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }

    ALint State(const Voice& voice) const {
        Bind();
        // Stays at stopped if the query fails and writes nothing.
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Returns the clip's AL buffer in the wanted form, uploading it on first use, or 0 if the
    // upload fails.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip, bool mono) {
        Buffers& entry = buffers_[clip.get()];
        // Also true for an entry just inserted, whose weak_ptr is empty; DeleteBuffers then finds
        // only zeros and does nothing.
        if (entry.clip.lock() != clip) {  // a new clip at an old address
            DeleteBuffers(entry);
            entry = Buffers{clip, 0, 0};
        }
        // A reference into the entry, so the name generated below is cached for the next call.
        ALuint& buffer = mono ? entry.mono : entry.native;
        if (buffer) return buffer;
        const std::vector<int16_t> remixed = Remixed(*clip, mono);
        // An empty remix means the clip plays as it is. `remixed` must live until alBufferData has
        // run, because `pcm` may refer to it.
        const std::vector<int16_t>& pcm = remixed.empty() ? clip->samples() : remixed;
        const bool stereo = !mono && clip->channels() >= 2;
        alGetError();
        alGenBuffers(1, &buffer);
        // OpenAL copies the data during this call, so the samples may be released afterwards. A
        // clip with more channels keeps its samples, as its other form may still have to be made.
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), clip->frequency());
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            Log::Error("Sound '{}' not uploaded to the sound device (OpenAL error 0x{:x})", clip->name(),
                       unsigned(error));
            if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
            // Back to 0, so the next SetClip with this clip tries the upload again; meanwhile the
            // voice has no buffer.
            buffer = 0;
        } else if (clip->channels() == 1) {
            // A mono clip needs no other buffer here: the device's copy is the one that plays.
            clip->ReleaseSamples();
        }
        return buffer;
    }

    static void DeleteBuffers(Buffers& entry) {
        if (entry.native) alDeleteBuffers(1, &entry.native);
        if (entry.mono) alDeleteBuffers(1, &entry.mono);
        // Zeroed so that a second call, or a reuse of the entry, does not delete the same names
        // again.
        entry.native = entry.mono = 0;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int frequency_;
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
    // Starts at 1 because 0 stands for no voice.
    VoiceId nextVoice_ = 1;
    std::unordered_map<VoiceId, Voice> voices_;
    // Keyed by address, which a later clip may reuse; the weak_ptr in the entry tells the two
    // apart.
    std::unordered_map<const AudioClip*, Buffers> buffers_;
};

// Makes a context on `device` (closed on failure); HRTF off so that every machine mixes alike.
std::unique_ptr<AudioBackend> MakeBackend(ALCdevice* device, bool loopback, int frequency,
                                          std::vector<ALCint> attributes, std::string& error) {
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        attributes.push_back(ALC_HRTF_SOFT);
        attributes.push_back(ALC_FALSE);
    }
    // The list is made of key and value pairs and ends with a single 0, so nothing may be added
    // after this.
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        // The error is read from the device, so this has to come before the device is closed.
        error = "no audio context (ALC error " + std::to_string(alcGetError(device)) + ")";
        alcCloseDevice(device);
        return nullptr;
    }
    // A real device picks its own rate, so it is asked for; a loopback device keeps the rate
    // passed in.
    if (!loopback) {
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        frequency = rate;
    }
    return std::make_unique<OpenAlBackend>(device, context, loopback, frequency);
}

}  // namespace

// An empty name opens the default device. Does not return null: on failure the reason is logged
// and the null backend is returned, so the game runs on without sound.
std::unique_ptr<AudioBackend> CreateDeviceAudioBackend(const std::string& deviceName) {
    std::string error;
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    std::unique_ptr<AudioBackend> backend;
    if (!device)
        error = deviceName.empty() ? "no default sound device" : "no sound device called '" + deviceName + "'";
    else
        backend = MakeBackend(device, false, 0, {}, error);
    if (backend) {
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        Log::Info("Sound plays on '{}'", name ? name : "the sound device");
        return backend;
    }
    Log::Warn("Sound: {}; playing without sound (the null backend keeps time)", error);
    return CreateNullAudioBackend();
}

// Unlike the device version, failure gives null with `error` set, and there is no fallback to the
// null backend.
std::unique_ptr<AudioBackend> CreateLoopbackAudioBackend(int frequency, std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback extension";
        return nullptr;
    }
    // An extension function has to be looked up at run time, and the lookup can give null, which
    // ends in the same error as a failed open.
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device) {
        error = "no loopback device";
        return nullptr;
    }
    // Stereo float fixes the layout of what Render writes; MakeBackend adds the closing 0.
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   frequency};
    return MakeBackend(device, true, frequency, std::move(attributes), error);
}

}  // namespace engine

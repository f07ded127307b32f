#pragma once
// A sound loaded into memory as interleaved 16-bit PCM, the form a sound device takes (a
// 16-bit file is kept exactly as it is, other encodings are rounded to it once, as playback
// would). Loaded by path from the Resources folder (".wav" or ".ogg"), or made in code
// (tests, generated sounds).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

class AudioClip final : public Asset {
public:
    static constexpr const char* kExtension = ".wav|.ogg";
    static std::shared_ptr<AudioClip> Decode(std::string bytes, const std::string& file, std::string& error);
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> samples, int channels,
                                             int frequency);
    // Samples in [-1, 1] (clamped), rounded to 16 bits.
    static std::shared_ptr<AudioClip> Create(std::string name, const std::vector<float>& samples, int channels,
                                             int frequency);
    // A clip of silence, `seconds` long.
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float seconds, int frequency = 22050);

    const std::string& name() const { return name_; }
    float length() const { return frequency_ > 0 ? float(frameCount()) / float(frequency_) : 0.0f; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    size_t frameCount() const { return frameCount_; }
    // The samples, read from the file again first if they were let go of.
    const std::vector<int16_t>& samples() const;
    // Sample `i` (interleaved) in [-1, 1).
    float Sample(size_t i) const { return float(samples()[i]) / 32768.0f; }

    // A clip read from a file need not keep its samples once a sound device holds its own copy
    // of everything it will play: ReleaseSamples frees them (the length stays) and samples()
    // reads the file again. A clip made in code keeps its samples.
    void ReleaseSamples() const;
    bool samplesReleased() const { return released_; }

private:
    std::string name_;
    mutable std::vector<int16_t> samples_;  // empty while let go of
    size_t frameCount_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::string file_;  // where the samples are read again from; empty for a clip made in code
    mutable bool released_ = false;
};

// A sample in [-1, 1] (clamped) as 16-bit PCM.
int16_t ToPcm16(float sample);

// Decoders, exposed for tests. They return false with `error` set on bad data.
bool DecodeWav(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& frequency,
               std::string& error);
bool DecodeOgg(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& frequency,
               std::string& error);

}  // namespace engine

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
    size_t frameCount() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
    const std::vector<int16_t>& samples() const { return samples_; }
    // Sample `i` (interleaved) in [-1, 1).
    float Sample(size_t i) const { return float(samples_[i]) / 32768.0f; }

private:
    std::string name_;
    std::vector<int16_t> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
};

// A sample in [-1, 1] (clamped) as 16-bit PCM.
int16_t ToPcm16(float sample);

// Decoders, exposed for tests. They return false with `error` set on bad data.
bool DecodeWav(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& frequency,
               std::string& error);
bool DecodeOgg(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& frequency,
               std::string& error);

}  // namespace engine

#pragma once
// A sound loaded into memory as interleaved float samples. Loaded by path from the
// Resources folder (".wav" or ".ogg"), or made in code (tests, generated sounds).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

class AudioClip final : public Asset {
public:
    static constexpr const char* kExtension = ".wav|.ogg";
    static std::shared_ptr<AudioClip> Decode(std::string bytes, const std::string& file, std::string& error);
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);
    // A clip of silence, `seconds` long.
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float seconds, int frequency = 22050);

    const std::string& name() const { return name_; }
    float length() const { return frequency_ > 0 ? float(frameCount()) / float(frequency_) : 0.0f; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    size_t frameCount() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
};

// Decoders, exposed for tests. They return false with `error` set on bad data.
bool DecodeWav(const std::string& bytes, std::vector<float>& samples, int& channels, int& frequency,
               std::string& error);
bool DecodeOgg(const std::string& bytes, std::vector<float>& samples, int& channels, int& frequency,
               std::string& error);

}  // namespace engine

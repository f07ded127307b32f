/*
 * Decodes WAV and Ogg Vorbis bytes into interleaved 16-bit samples and holds them as a clip.
 * Decode picks the decoder from the leading bytes and passes the result to Create, which fixes the
 * channel count, frame count and rate. A clip that knows its file can drop its samples through
 * ReleaseSamples, and the next call to samples() reads and decodes that file again. The frame
 * count stays as first computed, so a reload must match it or is replaced by silence of the same
 * length.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

// Assembles a little-endian value whatever the machine's byte order. Going through uint8_t stops
// bytes of 0x80 and up from being sign-extended. There is no bounds check, so the caller must
// ensure that four bytes exist at `at`.
uint32_t Read32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Read16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

}  // namespace

// Clamping first keeps loud samples from wrapping round. The scale is symmetric: 1 gives 32767, -1
// gives -32767, and 0.5 gives 16384 after rounding.
int16_t ToPcm16(float sample) { return int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)); }

// Walks the RIFF chunks, remembers the format, skips unknown chunks and converts the first data
// chunk, ignoring what follows it. On false, `error` says why and the other outputs may be partly
// filled.
bool DecodeWav(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& frequency,
               std::string& error) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAV file";
        return false;
    }
    int format = 0, bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = Read32(bytes, at + 4);
        const size_t body = at + 8;
        // The reads inside a chunk rely on this check to stay within the buffer.
        if (body + size > bytes.size()) {
            error = "WAV chunk '" + id + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            // The fields read below end at byte 16 of the chunk.
            if (size < 16) return error = "WAV format chunk is too short", false;
            format = Read16(bytes, body);
            channels = Read16(bytes, body + 2);
            frequency = int(Read32(bytes, body + 4));
            bits = Read16(bytes, body + 14);
            // The extensible form keeps the real format code in the first two bytes of its
            // sub-format field, at offset 24, hence the minimum of 26.
            if (format == 0xFFFE && size >= 26) format = Read16(bytes, body + 24);  // extensible
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return error = "WAV data comes before its format", false;
            if (channels <= 0 || frequency <= 0) return error = "WAV format has no channels or rate", false;
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool ieee = format == 3 && bits == 32;
            if (!pcm && !ieee)
                return error = "unsupported WAV encoding (format " + std::to_string(format) + ", " +
                               std::to_string(bits) + " bits)",
                       false;
            const size_t width = size_t(bits / 8);
            // Division drops an incomplete last sample: 5 bytes of 16-bit data give 2 samples.
            const size_t count = size / width;
            samples.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const size_t p = body + i * width;
                if (bits == 16) {
                    // Copied without the float step, which would turn -32768 into -32767.
                    samples[i] = int16_t(Read16(bytes, p));  // as the file holds it
                    continue;
                }
                float v = 0.0f;
                if (ieee) {
                    uint32_t raw = Read32(bytes, p);
                    std::memcpy(&v, &raw, 4);
                } else if (bits == 8) {
                    // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 128
                    // becomes 0.
                    v = (float(uint8_t(bytes[p])) - 128.0f) / 128.0f;
                } else if (bits == 24) {
                    // The three bytes go into the top of a 32-bit word, and the shift back down by
                    // 8 carries the sign: bytes 00 00 80 become -8388608, which scales to -1.
                    int32_t s = int32_t(uint32_t(uint8_t(bytes[p])) << 8 | uint32_t(uint8_t(bytes[p + 1])) << 16 |
                                        uint32_t(uint8_t(bytes[p + 2])) << 24) >>
                                8;
                    v = float(s) / 8388608.0f;
                } else {
                    v = float(int32_t(Read32(bytes, p))) / 2147483648.0f;
                }
                samples[i] = ToPcm16(v);
            }
            return true;
        }
        // A chunk of 5 bytes is followed by one pad byte that its size does not count, so the walk
        // moves on by 6.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = "WAV file has no data";
    return false;
}

bool DecodeOgg(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& frequency,
               std::string& error) {
    int vorbisError = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                                &vorbisError, nullptr);
    if (!vorbis) {
        error = "not a readable Ogg Vorbis file (error " + std::to_string(vorbisError) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    channels = info.channels;
    frequency = int(info.sample_rate);
    samples.clear();
    // The stream length is counted per channel, so it is multiplied by the channels to size the
    // interleaved result.
    samples.reserve(size_t(stb_vorbis_stream_length_in_samples(vorbis)) * size_t(std::max(channels, 0)));
    // Decoded as floats a block at a time and rounded to 16 bits, never the whole sound as floats.
    std::vector<float> block(size_t(4096) * size_t(std::max(channels, 1)));
    for (;;) {
        // Takes the buffer size in floats but returns frames per channel, so the copy below
        // multiplies by the channels again.
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, block.data(), int(block.size()));
        if (frames <= 0) break;
        for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i) samples.push_back(ToPcm16(block[i]));
    }
    stb_vorbis_close(vorbis);
    return true;
}

// The bytes by value, as every asset decoder takes them (Resources.h): callers move them in.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::shared_ptr<AudioClip> AudioClip::Decode(std::string bytes, const std::string& file, std::string& error) {
    std::vector<int16_t> samples;
    int channels = 0, frequency = 0;
    // The content decides the decoder, not the file's extension; whatever lacks the Ogg signature
    // is tried as WAV.
    const bool isOgg = bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0;
    if (!(isOgg ? DecodeOgg(bytes, samples, channels, frequency, error)
                : DecodeWav(bytes, samples, channels, frequency, error)))
        return nullptr;
    // The clip is named after the file without folder or extension: "sounds/horn.ogg" becomes
    // "horn".
    auto clip = Create(std::filesystem::path(file).stem().string(), std::move(samples), channels, frequency);
    // Only clips decoded here get a file to reload from; those made directly by Create keep their
    // samples for good.
    clip->file_ = file;
    return clip;
}

// Reloads released samples on demand, which can mean reading and decoding a whole file inside a
// getter. The returned reference shows the clip's own vector, so ReleaseSamples empties it under a
// caller still holding it.
const std::vector<int16_t>& AudioClip::samples() const {
    if (!released_) return samples_;
    // Cleared before the read, so a failed reload is logged once and its silence kept until the
    // samples are released again.
    released_ = false;
    std::string error;
    std::vector<int16_t> again;
    int channels = 0, frequency = 0;
    if (auto bytes = ReadTextFile(file_, &error)) {
        const bool isOgg = bytes->size() >= 4 && bytes->compare(0, 4, "OggS") == 0;
        if ((isOgg ? DecodeOgg(*bytes, again, channels, frequency, error)
                   : DecodeWav(*bytes, again, channels, frequency, error)) &&
            (channels != channels_ || again.size() / size_t(channels_) != frameCount_))
            error = "the file has changed since it was loaded";
    }
    if (!error.empty()) {
        Log::Error("Sound '{}' could not be read again from {}: {}; it plays as silence", name_, file_, error);
        // Silence of the original length keeps the buffer in step with the stored frame count.
        again.assign(frameCount_ * size_t(channels_), 0);
    }
    samples_ = std::move(again);
    return samples_;
}

void AudioClip::ReleaseSamples() const {
    if (released_ || file_.empty()) return;
    released_ = true;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<int16_t>().swap(samples_);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<int16_t> samples, int channels,
                                             int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->samples_ = std::move(samples);
    // Falling back to one channel keeps the division below from dividing by zero.
    clip->channels_ = channels > 0 ? channels : 1;
    // Counts whole frames only: 7 stereo samples make 3 frames.
    clip->frameCount_ = clip->samples_.size() / size_t(clip->channels_);
    clip->frequency_ = frequency > 0 ? frequency : 44100;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, const std::vector<float>& samples, int channels,
                                             int frequency) {
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), ToPcm16);
    return Create(std::move(name), std::move(pcm), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, float seconds, int frequency) {
    // Negative durations give an empty clip. The clip is mono, so frames equal samples: 0.5 s at
    // 44100 makes 22050.
    const auto frames = size_t(std::lround(std::max(0.0f, seconds) * float(frequency)));
    return Create(std::move(name), std::vector<int16_t>(frames, 0), 1, frequency);
}

}  // namespace engine

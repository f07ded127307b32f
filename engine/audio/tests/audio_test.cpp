// Clips decode from WAV bytes; sources keep playback time without a sound device.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// WAV numbers are stored lowest byte first: 0x4000 becomes 00 40. Shifting gives the same bytes on
// any machine, where copying the integer from memory would not.
void Put16(std::string& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); }
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

// A PCM WAV file with `frames` frames of the given sample values (repeated).
std::string MakeWav(int channels, int rate, int bits, const std::string& sampleBytes, bool withFormat = true) {
    // The chunks are built before the RIFF header because the header needs their total length.
    std::string body;
    // Leaving the format out puts the data chunk first, for the case that expects an error about
    // the order.
    if (withFormat) {
        body += "fmt ";
        Put32(body, 16);
        Put16(body, 1);
        Put16(body, uint16_t(channels));
        Put32(body, uint32_t(rate));
        Put32(body, uint32_t(rate * channels * bits / 8));
        Put16(body, uint16_t(channels * bits / 8));
        Put16(body, uint16_t(bits));
    }
    body += "data";
    Put32(body, uint32_t(sampleBytes.size()));
    body += sampleBytes;
    std::string file = "RIFF";
    // The 4 is for the letters of WAVE, which the size includes.
    Put32(file, uint32_t(4 + body.size()));
    return file + "WAVE" + body;
}

TEST(AudioClipDecode, WavEncodingsAndErrors) {
    std::string pcm16;
    Put16(pcm16, 0x4000);  // +0.5
    Put16(pcm16, 0xC000);  // -0.5
    Put16(pcm16, 0x7FFF);  // full scale, kept as the file has it
    Put16(pcm16, 0x8000);
    std::vector<int16_t> samples;
    int channels = 0, rate = 0;
    std::string error;
    ASSERT_TRUE(DecodeWav(MakeWav(2, 8000, 16, pcm16), samples, channels, rate, error)) << error;
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 8000);
    // 16-bit samples come through unchanged, left and right in turn, with 32768 as full scale:
    // 0x4000 is 16384, or +0.5.
    EXPECT_EQ(samples, (std::vector<int16_t>{16384, -16384, 32767, -32768}));

    // Other encodings are rounded to 16 bits: 8-bit 0xC0 is +0.5, 24-bit 0xC00000 is -0.5.
    ASSERT_TRUE(DecodeWav(MakeWav(1, 8000, 8, std::string(1, char(0xC0))), samples, channels, rate, error));
    // 8-bit WAV samples are unsigned around 128: (192 - 128) * 256 = 16384.
    EXPECT_EQ(samples, (std::vector<int16_t>{16384}));
    // The explicit length is needed because a string made from the bare literal would end at its
    // first zero byte. The bytes read lowest first as 0xC00000, that is -4194304, and divided by
    // 256 this is -16384.
    ASSERT_TRUE(DecodeWav(MakeWav(1, 8000, 24, std::string("\x00\x00\xC0", 3)), samples, channels, rate, error));
    EXPECT_EQ(samples, (std::vector<int16_t>{-16384}));

    struct Bad {
        std::string bytes;
        const char* message;
    };
    // In the last case the headers take 12 + 24 + 8 = 44 bytes, so cutting at 46 leaves two of the
    // four bytes the data chunk announces.
    const Bad bad[] = {
        {"hello", "not a WAV file"},
        {MakeWav(1, 8000, 16, "ab", false), "WAV data comes before its format"},
        {MakeWav(1, 8000, 12, "abc"), "unsupported WAV encoding (format 1, 12 bits)"},
        {MakeWav(1, 8000, 16, "abcd").substr(0, 46), "WAV chunk 'data' runs past the end of the file"},
    };
    for (const Bad& b : bad) {
        // Cleared so that a message left from the case before can't satisfy the check.
        error.clear();
        EXPECT_FALSE(DecodeWav(b.bytes, samples, channels, rate, error));
        EXPECT_EQ(error, b.message);
    }
    EXPECT_FALSE(DecodeOgg("OggS not really", samples, channels, rate, error));
}

class AudioSourceTest : public engine::testing::EngineTest {
protected:
    // Made while the fixture is constructed, after the base class and before SetUp().
    AudioSource* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, TimeFollowsWallClockAndPitchNotTheTimeScale) {
    source->SetClip(AudioClip::CreateSilent("tone", 2.0f));
    source->pitch = 0.5f;
    source->Play();
    Time::SetTimeScale(0.0f);
    StepSeconds(1.0, 0.05);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 0.06f);
    // 4.1 s in all at pitch 0.5 is 2.05 s of the clip, just past its 2 s. A source that obeyed the
    // time scale of 0 would never get there.
    StepSeconds(3.1, 0.05);
    EXPECT_FALSE(source->isPlaying()) << "a clip that is not looping stops at its end";
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingWrapsAndPositionSetBeforePlayIsKept) {
    source->SetClip(AudioClip::CreateSilent("loop", 1.0f));
    source->loop = true;
    source->SetTime(0.75f);
    source->Play();
    StepSeconds(0.5, 0.05);
    EXPECT_TRUE(source->isPlaying());
    // 0.75 + 0.5 = 1.25, which wraps to 0.25 in a clip of one second. Had Play() dropped the
    // position set before, it would be 0.5.
    EXPECT_NEAR(source->time(), 0.25f, 0.06f);
    source->Play();  // restarts
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeOneShotsAndDisable) {
    GameObject* object = GameObject::Create("auto");
    // Kept inactive until the clip is set, so that activating it is what starts the sound.
    object->SetActive(false);
    auto* autoSource = object->AddComponent<AudioSource>();
    autoSource->SetClip(AudioClip::CreateSilent("hum", 1.0f));
    object->SetActive(true);
    EXPECT_TRUE(autoSource->isPlaying());

    source->PlayOneShot(AudioClip::CreateSilent("clank", 0.2f));
    EXPECT_FALSE(source->isPlaying()) << "a one-shot does not change the source's own state";
    EXPECT_EQ(source->oneShotCount(), 1u);
    // Longer than the 0.2 s one-shot, so it has ended and left the count.
    StepSeconds(0.3, 0.05);
    EXPECT_EQ(source->oneShotCount(), 0u);

    autoSource->SetEnabled(false);
    EXPECT_FALSE(autoSource->isPlaying());
}

TEST(AudioListenerVolume, IsClamped) {
    AudioListener::SetVolume(2.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // The volume is static, so full volume is put back for the tests that follow.
    AudioListener::SetVolume(1.0f);
}

}  // namespace

// Sources played through OpenAL's loopback device, which mixes only when asked: the
// rendered samples show pitch, gain, position and Doppler; no sound card is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/math/Quaternion.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// The clips, the loopback device and Frequency() share this rate, so at pitch 1 one clip frame
// becomes one rendered frame and 441 Hz has a period of exactly 100 frames.
constexpr int kRate = 44100;

// A sine of `hz` (a whole number of cycles, so that it loops cleanly), at half scale.
std::shared_ptr<AudioClip> Sine(float hz, float seconds, int channels = 1) {
    // One second gives 44100 frames, which hold 441 whole cycles of a 441 Hz tone. With two
    // channels both get the same value, so a stereo clip has no louder side of its own.
    const size_t frames = size_t(seconds * float(kRate));
    std::vector<float> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] =
                0.5f * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / kRate));
    return AudioClip::Create("sine", std::move(samples), channels, kRate);
}

// Output of one render, interleaved as left, right, left, right; channel 0 is left and 1 is right.
struct Rendered {
    std::vector<float> stereo;
    size_t frames() const { return stereo.size() / 2; }
    // Root mean square of one channel. The tests compare levels with it because, unlike the peak,
    // it hardly depends on where in a cycle the render starts. An empty render gives 0 instead of
    // dividing by zero.
    double Rms(int channel) const {
        double sum = 0.0;
        for (size_t i = 0; i < frames(); ++i)
            sum += double(stereo[2 * i + size_t(channel)]) * stereo[2 * i + size_t(channel)];
        return frames() ? std::sqrt(sum / double(frames())) : 0.0;
    }
    float Peak() const {
        float peak = 0.0f;
        for (float s : stereo) peak = std::max(peak, std::abs(s));
        return peak;
    }
    // Dominant frequency of the left channel from its rising zero crossings.
    double Frequency() const {
        // Measures from the first crossing to the last, so the partial cycles at both ends don't
        // count: 110 crossings span 109 periods, and over 10900 frames that is 109 * 44100 / 10900
        // = 441 Hz. Fewer than two crossings enclose no period and give 0.
        int crossings = 0;
        size_t first = 0, last = 0;
        for (size_t i = 1; i < frames(); ++i) {
            // The earlier sample has to be strictly negative, so a stretch of silence gives no
            // crossings.
            if (stereo[2 * (i - 1)] < 0.0f && stereo[2 * i] >= 0.0f) {
                if (crossings++ == 0) first = i;
                last = i;
            }
        }
        return crossings > 1 ? double(crossings - 1) * kRate / double(last - first) : 0.0;
    }
};

// Runs the audio system on a loopback device, where two clocks matter. Step() advances the engine
// and lets the audio system and the device exchange state, while Render() advances the device
// alone. The tests therefore step after changing a source, then render, then step again before
// they read time() or isPlaying().
class AudioDeviceTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        std::string error;
        auto backend = CreateLoopbackAudioBackend(kRate, error);
        // A fatal failure in SetUp() keeps the test body from running, so the tests may use
        // `audio` without checking it.
        ASSERT_TRUE(backend) << error;
        audio = &engine().AddSubsystem<AudioSystem>(std::move(backend));
        listener = GameObject::Create("camera");
        listener->SetTag("MainCamera");
    }
    // The listener volume is static and outlives the test. Without the reset, a test that ends at
    // volume 0 would leave the following ones silent.
    void TearDown() override { AudioListener::SetVolume(1.0f); }

    // The source is returned stopped, so that a test can set its fields before Play(). It loops by
    // default, which keeps a render from running off the clip's end. Tests that make several
    // sources in turn destroy the game object and step before the next one, or the two would be
    // mixed.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, bool loop = true) {
        auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->loop = loop;
        return source;
    }
    Rendered Render(double seconds) {
        Rendered out;
        // Two floats per frame: 0.25 s is 11025 frames and 22050 floats. The device is told the
        // number of frames, not of floats.
        out.stereo.resize(size_t(seconds * kRate) * 2);
        EXPECT_TRUE(audio->backend().Render(out.stereo.data(), int(out.frames())));
        return out;
    }

    // Belongs to the engine, which got it through AddSubsystem().
    AudioSystem* audio = nullptr;
    GameObject* listener = nullptr;
};

TEST_F(AudioDeviceTest, PitchScalesTheRenderedFrequencyAndTheDeviceKeepsTheTime) {
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(pitch);
        AudioSource* source = MakeSource(Sine(441.0f, 1.0f));
        source->pitch = pitch;
        source->Play();
        Step();
        const Rendered sound = Render(0.25);
        // One percent either way: 220.5, 441 and 882 Hz are far enough apart that no pitch can
        // pass for another.
        EXPECT_NEAR(sound.Frequency(), 441.0 * pitch, 441.0 * pitch * 0.01);
        // One frame of wall-clock time passes, but the device rendered a quarter second.
        Step();
        EXPECT_TRUE(source->isPlaying());
        // The clip position moves at the pitch: 0.25 s rendered at pitch 2 is 0.5 s of the clip,
        // at pitch 0.5 it is 0.125 s. A source counting the engine's frames would be near 0.03 s
        // at pitch 2. The fmod allows for the wrap at the clip's length of one second.
        EXPECT_NEAR(source->time(), std::fmod(0.25 * pitch, 1.0), 0.002);
        Destroy(source->gameObject());
        Step();
    }
}

TEST_F(AudioDeviceTest, ListenerVolumeAndMuteScaleTheGain) {
    struct Case {
        float listenerVolume;
        float volume;
        bool mute;
        double expectedLevel;  // relative to full gain
    };
    const Case cases[] = {{1.0f, 0.5f, false, 0.5},
                          {0.5f, 1.0f, false, 0.5},
                          {0.5f, 0.5f, false, 0.25},
                          {0.0f, 1.0f, false, 0.0},
                          {1.0f, 1.0f, true, 0.0}};
    // Takes one case from a new source to its destruction, so that the levels of two cases never
    // add up in one render. The volumes are set before Play() and the step, so the render has them
    // from its first frame.
    auto render = [&](const Case& c) {
        AudioListener::SetVolume(c.listenerVolume);
        AudioSource* source = MakeSource(Sine(441.0f, 1.0f));
        source->volume = c.volume;
        source->mute = c.mute;
        source->Play();
        Step();
        Rendered sound = Render(0.2);
        Destroy(source->gameObject());
        Step();
        return sound;
    };
    // The reference for the ratios below. Dividing by it cancels what the tone and the mixer
    // contribute, so the expected levels are plain products such as 0.5 * 0.5 = 0.25.
    const Rendered full = render({1.0f, 1.0f, false, 1.0});
    // Keeps the divisor away from zero, and keeps a device that renders nothing from passing the
    // muted cases.
    ASSERT_GT(full.Rms(0), 0.1);
    EXPECT_NEAR(full.Rms(0), full.Rms(1), 1e-4) << "a flat source is heard equally in both ears";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "listener " << c.listenerVolume << " volume " << c.volume << " mute " << c.mute);
        const Rendered sound = render(c);
        // Silence is checked exactly and by the peak, because a ratio within 0.01 of zero would
        // let a faint sound through.
        if (c.expectedLevel == 0.0)
            EXPECT_EQ(sound.Peak(), 0.0f) << "muted sound renders silence";
        else
            EXPECT_NEAR(sound.Rms(0) / full.Rms(0), c.expectedLevel, 0.01);
    }
}

TEST_F(AudioDeviceTest, PlaybackStateFollowsTheDevice) {
    // A clip that does not loop ends when the device has played it.
    AudioSource* shortClip = MakeSource(Sine(441.0f, 0.1f), false);
    shortClip->Play();
    Step();
    // Half of the 0.1 s clip. The render of 0.1 s further down goes 0.05 s past its end, and the
    // step after that is where the source learns of it and goes back to time 0.
    Render(0.05);
    Step();
    EXPECT_TRUE(shortClip->isPlaying());
    Render(0.1);
    Step();
    EXPECT_FALSE(shortClip->isPlaying());
    EXPECT_EQ(shortClip->time(), 0.0f);

    // Pause holds the position; UnPause resumes there; SetTime seeks.
    AudioSource* loop = MakeSource(Sine(441.0f, 1.0f));
    loop->Play();
    Step();
    Render(0.1);
    Step();
    loop->Pause();
    Step();
    // The device runs on for 0.2 s while the source is paused. Had the position moved with it, the
    // next check would find 0.3 s instead of 0.1 s.
    EXPECT_EQ(Render(0.2).Peak(), 0.0f) << "a paused source is silent";
    Step();
    EXPECT_NEAR(loop->time(), 0.1f, 0.002f);
    loop->UnPause();
    Step();
    Render(0.1);
    Step();
    EXPECT_NEAR(loop->time(), 0.2f, 0.002f);
    // Seeks while playing: 0.6 s plus the 0.1 s rendered next gives 0.7 s, where carrying on from
    // 0.2 s would give 0.3 s.
    loop->SetTime(0.6f);
    Step();
    Render(0.1);
    Step();
    EXPECT_NEAR(loop->time(), 0.7f, 0.002f);
    loop->Stop();
    Step();
    EXPECT_EQ(Render(0.1).Peak(), 0.0f);
}

// At yaw 0 the listener faces +Z with +X on its right. Yaw is in degrees and 90 turns it to face
// +X, which puts +Z on its left; 180 puts +X on its left.
TEST_F(AudioDeviceTest, PositionalSoundFollowsTheTransformAndTheListener) {
    enum class Louder { Left, Right, Neither };
    struct Case {
        const char* what;
        float listenerYaw;
        Vector3 position;
        int channels;
        Louder louder;
    };
    // The stereo clip has the same tone in both channels. Played flat it would be equally loud on
    // both sides, so a louder left side shows that it was placed.
    const Case cases[] = {
        {"right of a listener facing +Z", 0.0f, {3, 0, 0}, 1, Louder::Right},
        {"+X seen by a listener facing -Z", 180.0f, {3, 0, 0}, 1, Louder::Left},
        {"+Z seen by a listener facing +X", 90.0f, {0, 0, 3}, 1, Louder::Left},
        {"straight ahead", 0.0f, {0, 0, 3}, 1, Louder::Neither},
        {"a stereo clip is downmixed to be placed", 0.0f, {-3, 0, 0}, 2, Louder::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener->transform()->SetEulerAngles({0.0f, c.listenerYaw, 0.0f});
        AudioSource* source = MakeSource(Sine(441.0f, 1.0f, c.channels));
        // A blend of 1 makes the sound fully positional.
        source->spatialBlend = 1.0f;
        source->transform()->SetPosition(c.position);
        source->Play();
        Step();
        const Rendered sound = Render(0.2);
        const double left = sound.Rms(0), right = sound.Rms(1);
        // Without some sound, the case that expects equal sides would pass on silence.
        ASSERT_GT(left + right, 0.01);
        switch (c.louder) {
            case Louder::Left:
                EXPECT_GT(left, right * 1.5);
                break;
            case Louder::Right:
                EXPECT_GT(right, left * 1.5);
                break;
            case Louder::Neither:
                EXPECT_NEAR(left, right, 1e-3);
                break;
        }
        Destroy(source->gameObject());
        Step();
    }
}

TEST_F(AudioDeviceTest, DistanceAttenuationFollowsMinimumMaximumAndModel) {
    struct Case {
        DistanceModel model;
        float distance;
        float maxDistance;
        double expectedRatio;  // to the level at the minimum distance
    };
    // With a minimum distance of 1 the inverse model gives 1 / distance: 0.5 at 2 and 0.25 at 4.
    // The linear one gives 1 - (distance - 1) / (max - 1): at 1.5 with a maximum of 2 that is 0.5,
    // and at 3, clamped to 2, it is 0.
    const Case cases[] = {
        {DistanceModel::InverseClamped, 2.0f, 500.0f, 0.5}, {DistanceModel::InverseClamped, 4.0f, 500.0f, 0.25},
        {DistanceModel::InverseClamped, 4.0f, 2.0f, 0.5},  // no quieter past the maximum
        {DistanceModel::LinearClamped, 1.5f, 2.0f, 0.5},    {DistanceModel::LinearClamped, 3.0f, 2.0f, 0.0},
    };
    auto levelAt = [&](float distance, float maxDistance) {
        AudioSource* source = MakeSource(Sine(441.0f, 1.0f));
        source->spatialBlend = 1.0f;
        source->minDistance = 1.0f;
        source->maxDistance = maxDistance;
        // Straight ahead at any distance, so panning stays the same and the left channel alone can
        // stand for the level.
        source->transform()->SetPosition({0, 0, distance});
        source->Play();
        Step();
        const double level = Render(0.1).Rms(0);
        Destroy(source->gameObject());
        Step();
        return level;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " max " << c.maxDistance);
        // The model is set on the audio system and not per source, so it has to be in place before
        // either level is measured.
        audio->SetDistanceModel(c.model);
        // Both models give full gain at the minimum distance, which makes this level the divisor
        // for the ratio.
        const double near = levelAt(1.0f, c.maxDistance);
        ASSERT_GT(near, 0.01);
        EXPECT_NEAR(levelAt(c.distance, c.maxDistance) / near, c.expectedRatio, 0.02);
    }
}

// The test sets no velocity, only positions, so the speed has to come from how far the source
// moved between two steps.
TEST_F(AudioDeviceTest, DopplerLevelScalesTheShiftOfAnApproachingSound) {
    constexpr double kSpeed = 34.33;  // a tenth of the speed of sound
    constexpr double kDt = 1.0 / 60.0;
    for (float doppler : {0.0f, 1.0f}) {
        SCOPED_TRACE(doppler);
        AudioSource* source = MakeSource(Sine(441.0f, 1.0f));
        source->spatialBlend = 1.0f;
        source->dopplerLevel = doppler;
        source->transform()->SetPosition({0, 0, 10});
        source->Play();
        // The first step gives the source a starting position at 10. The next one moves it 34.33 /
        // 60, about 0.57, towards the listener; both steps have the length kDt, so the distance
        // over the time is kSpeed.
        Step(1, kDt);
        source->transform()->SetPosition({0, 0, float(10 - kSpeed * kDt)});
        Step(1, kDt);
        // An approaching source is heard at f * c / (c - v): 441 * 343.3 / 308.97 = 490 Hz. The
        // tolerance of 3 Hz tells this clearly from the unshifted 441 Hz that level 0 has to keep.
        const double expected = doppler > 0 ? 441.0 * 343.3 / (343.3 - kSpeed) : 441.0;
        EXPECT_NEAR(Render(0.25).Frequency(), expected, 3.0);
        Destroy(source->gameObject());
        Step();
    }
}

TEST_F(AudioDeviceTest, OneShotsPlayOnPooledVoicesAndClipsUploadOnce) {
    // Both sources hold the same clip object, which is what lets them share an upload; each still
    // needs a voice of its own.
    auto clip = Sine(441.0f, 0.1f);
    AudioSource* a = MakeSource(clip);
    AudioSource* b = MakeSource(clip);
    a->Play();
    b->Play();
    Step();
    EXPECT_EQ(audio->voiceCount(), 2u);
    EXPECT_EQ(audio->backend().uploadedBufferCount(), 1u) << "two sources share one upload";

    a->Stop();
    b->Stop();
    // Twice the frequency of the stopped clip, so the measured 882 Hz can only come from the
    // one-shot.
    a->PlayOneShot(Sine(882.0f, 0.2f), 0.5f);
    EXPECT_FALSE(a->isPlaying());
    Step();
    EXPECT_EQ(audio->oneShotVoicesInUse(), 1u);
    const Rendered shot = Render(0.1);
    EXPECT_NEAR(shot.Frequency(), 882.0, 9.0);
    // Together with the 0.1 s above this makes 0.25 s, past the end of the 0.2 s clip. The step
    // then collects the finished voice.
    Render(0.15);
    Step();
    EXPECT_EQ(audio->oneShotVoicesInUse(), 0u) << "the voice returns to the pool at the clip's end";

    // One second long, so that the silence checked after 0.05 s comes from Stop() and not from the
    // clip's end.
    a->PlayOneShot(Sine(882.0f, 1.0f));
    Step();
    EXPECT_GT(Render(0.05).Peak(), 0.1f);
    a->Stop();
    Step();
    EXPECT_EQ(Render(0.05).Peak(), 0.0f) << "Stop silences the source's one-shots";
    EXPECT_EQ(audio->oneShotVoicesInUse(), 0u);
}

// A clip from a file lets its samples go once the device holds them, plays on, and reads the
// same samples from the file when asked.
TEST_F(AudioDeviceTest, AFileClipLetsItsSamplesGoOnceTheDeviceHoldsThem) {
    const auto sine = Sine(441.0f, 0.5f);
    // A copy to compare with later, taken from a clip that was made in memory and is not the one
    // under test.
    const std::vector<int16_t> pcm = sine->samples();
    std::string body = "fmt ";
    // Appends the low `bytes` bytes of the value, lowest first, as WAV files store numbers.
    auto put = [&body](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) body += char((v >> (8 * i)) & 0xFF);
    };
    // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, 2 bytes per
    // frame, 16 bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    body += "data";
    put(uint32_t(pcm.size() * 2), 4);
    for (int16_t v : pcm) put(uint16_t(v), 2);
    std::string wav = "RIFF";
    // The RIFF size counts what follows it: the four letters of WAVE and the chunks.
    const uint32_t riffSize = uint32_t(4 + body.size());
    for (int i = 0; i < 4; ++i) wav += char((riffSize >> (8 * i)) & 0xFF);
    wav += "WAVE" + body;
    const auto file = std::filesystem::temp_directory_path() / "tessvale_file_clip_test.wav";
    std::string error;
    // The file has to exist as well as the bytes in `wav`: decoding takes the bytes, but reading
    // the samples again goes to the path.
    ASSERT_TRUE(WriteFileAtomically(file, wav, &error)) << error;
    auto clip = AudioClip::Decode(wav, file.string(), error);
    ASSERT_TRUE(clip) << error;

    AudioSource* source = MakeSource(clip);
    source->Play();
    Step();
    // The step that started the source also gave the device its copy, after which the clip may
    // drop its own.
    EXPECT_TRUE(clip->samplesReleased());
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
    EXPECT_NEAR(Render(0.2).Frequency(), 441.0, 5.0) << "the device plays its own copy";
    EXPECT_EQ(clip->samples(), pcm) << "read again from the file";
    // A file gone by then gives silence of the same length (and an error in the log).
    clip->ReleaseSamples();
    // The release above makes sure the clip holds no samples, so the call below has to go to the
    // file and find it gone.
    std::filesystem::remove(file);
    EXPECT_EQ(clip->samples(), std::vector<int16_t>(pcm.size(), 0));
}

TEST_F(AudioDeviceTest, DestroyedSourcesGiveBackTheirVoices) {
    // The source loops, so its voice would not come free by reaching an end; the count can only
    // drop through the destruction.
    AudioSource* source = MakeSource(Sine(441.0f, 1.0f));
    source->Play();
    Step();
    EXPECT_EQ(audio->voiceCount(), 1u);
    Destroy(source->gameObject());
    Step();
    EXPECT_EQ(audio->voiceCount(), 0u);
    EXPECT_EQ(Render(0.05).Peak(), 0.0f);
}

using AudioFallbackTest = engine::testing::EngineTest;

// Without a sound device the game plays on in silence and says so once.
TEST_F(AudioFallbackTest, MissingSoundDeviceFallsBackToTheNullBackend) {
    auto& audio = engine().AddSubsystem<AudioSystem>(CreateDeviceAudioBackend("no such sound device"));
    EXPECT_STREQ(audio.backend().name(), "null");
    EXPECT_FALSE(audio.hasDevice());
    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::CreateSilent("hum", 1.0f));
    source->Play();
    // Thirty steps of 1/60 s make half a second, half of the clip, so the source is still playing.
    Step(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 0.02f) << "sources keep their own time";
    // The count is taken after thirty steps, so a message repeated on each frame would fail here.
    EXPECT_EQ(log.Count("no sound device called 'no such sound device'"), 1u);
}

}  // namespace

// Engine sound: pitch with the track input, the start/end one-shots alternating with
// idling, the loops' crossfade, the fade-out; and the model shaker.
#include <algorithm>

#include "dozer/tests/DozerTestSupport.h"

namespace dozer_testing {
namespace {

constexpr double kFrame = 1.0 / 50.0;  // one physics step per frame

class DozerAudioTest : public DozerTest {
protected:
    void SetUp() override {
        Ground();
        ASSERT_TRUE(SpawnDozer());
        audio = dozer->GetComponent<DozerAudio>();
        audio->lowPitchMin = 1.0f;  // the component's own defaults
        audio->lowPitchMax = 6.0f;
        controls->canDrive = true;
        Step(2, kFrame);
        audio->StartSound();
        Step(1, kFrame);
    }
    const AudioClip* OneShotClip() const { return audio->m_source_start_or_stop->clip(); }
    size_t Sources() const { return dozer->GetComponents<AudioSource>().size(); }
    DozerAudio* audio = nullptr;
};

TEST_F(DozerAudioTest, DriveLoopPitchFollowsTheMeanTrackInput) {
    struct Case { float turn, drive, pitch; };
    // A full turn drives each track at the template's turn speed (at most full input).
    const float spin = 1 + 5 * std::min(1.0f, controls->turnSpeed);
    const Case cases[] = {{0, 0, 1.0f}, {0, 0.5f, 3.5f}, {0, 1, 6.0f}, {1, 0, spin}, {0, -1, 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "turn " << c.turn << " drive " << c.drive);
        SetStick(c.turn, c.drive);
        Step(1, kFrame);
        EXPECT_NEAR(audio->m_source_drive->pitch, c.pitch, 1e-4f);
    }
    EXPECT_EQ(audio->m_source_drive->dopplerLevel, audio->dopplerLevel);
    audio->useDoppler = false;
    Step(1, kFrame);
    EXPECT_EQ(audio->m_source_drive->dopplerLevel, 0.0f);
}

TEST_F(DozerAudioTest, StartAndEndClipsAlternateAsIdlingChanges) {
    EXPECT_EQ(Sources(), 3u);
    EXPECT_FALSE(audio->m_source_start_or_stop->isPlaying());
    std::vector<std::string> played;
    auto drive = [&](float value, int frames) {
        SetStick(0, value);
        for (int i = 0; i < frames; ++i) {
            Step(1, kFrame);
            const AudioSource* s = audio->m_source_start_or_stop;
            if (s->isPlaying() && s->time() < float(kFrame) * 1.5f) played.push_back(s->clip()->name());
        }
    };
    drive(1, 10);
    drive(0, 10);
    drive(1, 5);
    drive(1, 5);  // still driving: no new clip
    drive(0, 10);
    EXPECT_EQ(played, (std::vector<std::string>{"DriveStart", "DriveEnd", "DriveStart", "DriveEnd"}));
    // The end clip sounds at a small fraction of the full volume.
    EXPECT_NEAR(audio->m_source_start_or_stop->volume,
                audio->totalVolume * float(kFrame) / audio->endDriveClip->length(), 1e-4f);
}

TEST_F(DozerAudioTest, IdleLoopFadesInAndDriveLoopFadesOutWhileTheTracksRest) {
    SetStick(0, 1);
    Step(100, kFrame);
    const float drive = audio->m_source_drive->volume;
    const float idle = audio->m_source_idle->volume;
    EXPECT_GT(drive, 0.5f * audio->totalVolume);
    SetStick(0, 0);
    Step(1, kFrame);
    const float dt = float(kFrame);
    EXPECT_NEAR(audio->m_source_drive->volume, drive * (1 - dt), 1e-5f);
    const float k = dt * audio->crossfadeSpeed;
    EXPECT_NEAR(audio->m_source_idle->volume, idle * (1 - k) + audio->totalVolume * k, 1e-5f);
}

TEST_F(DozerAudioTest, StopSoundFadesOverASecondOfRealTimeAndRemovesTheChannels) {
    SetStick(0, 1);
    Step(50, kFrame);
    engine().time().timeScale = 0.01;  // a level's end slows the game, not the fade
    audio->StopSound();
    EXPECT_TRUE(log.Contains("STopAUdio"));
    Step(25, kFrame);
    EXPECT_EQ(Sources(), 3u);
    audio->StopSound();  // again while fading: the fade carries on and still removes them
    Step(60, kFrame);
    EXPECT_EQ(Sources(), 0u);
    EXPECT_FALSE(audio->fadingOut());
    audio->StopSound();  // nothing running: ends at once
    Step(2, kFrame);
    audio->StartSound();
    Step(1, kFrame);
    EXPECT_EQ(Sources(), 3u);
    audio->StartSound();  // a second start replaces the channels instead of doubling them
    Step(1, kFrame);
    EXPECT_EQ(Sources(), 3u);
}

TEST_F(DozerAudioTest, VibrateShakesWithinItsScaleAndStopReturnsExactlyHome) {
    // Its own part: the dozer's drive stops its shaker every step without input.
    GameObject* part = GameObject::Create("Part");
    part->transform()->SetLocalPosition({1, 2, 3});
    auto* shaker = part->AddComponent<VibrateModel>();
    Step(1, kFrame);
    const Vector3 home = shaker->originalPos;
    EXPECT_EQ(home, Vector3(1, 2, 3));
    shaker->vibrateScale = {0.01f, 0.02f, 0.03f};
    shaker->Vibrate();
    shaker->Vibrate();  // a second call changes nothing
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        Step(1, kFrame);
        const Vector3 offset = shaker->transform()->localPosition() - home;
        EXPECT_LE(std::abs(offset.x), 0.01f);
        EXPECT_LE(std::abs(offset.y), 0.02f);
        EXPECT_LE(std::abs(offset.z), 0.03f);
        moved |= offset.SqrMagnitude() > 0.0f;
    }
    EXPECT_TRUE(moved);
    shaker->Stop();
    EXPECT_EQ(shaker->transform()->localPosition(), home);
    EXPECT_FALSE(shaker->active);
}

}  // namespace
}  // namespace dozer_testing

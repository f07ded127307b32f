// The game's generated sounds load by name from the assets, are audible without clipping,
// and the loops run on from their last sample into their first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

using GameSoundsTest = engine::testing::EngineTest;

TEST_F(GameSoundsTest, EveryNamedSoundLoadsAndLoopsCleanly) {
    struct Sound {
        const char* name;
        bool loops;
    };
    const Sound sounds[] = {
        {"EngineIdle", true},   {"EngineDrive", true},   {"DriveStart", false}, {"DriveEnd", false},
        {"DozerStart", false},  {"BladeMove", true},     {"BladeStrain", true}, {"DigStart", false},
        {"DigLoop", true},      {"Wind", false},         {"Land", false},       {"Chimes", false},
        {"Damage", false},      {"FillHole", false},     {"ScoopDirt", false},  {"DropDirt", false},
        {"Fail", false},        {"TaskComplete", false}, {"PauseSlide", false}, {"ButtonPress", false},
        {"GuideGreet1", false}, {"GuideGreet2", false},  {"GuideGood", false},  {"GuideBad", false},
        {"AmbientPark", true},  {"Music", true},
    };
    for (const Sound& sound : sounds) {
        // Names the sound in any failure below, since the same checks run for the whole table.
        SCOPED_TRACE(sound.name);
        auto clip = engine().resources().Load<AudioClip>(std::string("Sounds/") + sound.name);
        // A failed ASSERT leaves the test body at once, so after the first missing sound the rest
        // of the table is not looked at. The EXPECT checks below let the loop go on.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1) << "mono, so that it can be placed in the world";
        EXPECT_GT(clip->length(), 0.1f);
        EXPECT_LT(clip->length(), 10.0f);
        std::vector<float> s(clip->samples().size());
        for (size_t i = 0; i < s.size(); ++i) s[i] = clip->Sample(i);
        float peak = 0.0f;
        std::vector<float> steps;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
            if (i) steps.push_back(std::abs(s[i] - s[i - 1]));
        }
        // A seam may jump as far as the sound's ordinary steps do, not further.
        std::sort(steps.begin(), steps.end());
        // Takes the 99th percentile, not the largest step, so that a few sharp attacks don't
        // excuse a bad seam: of 1000 sorted steps it picks index 990 and ignores the nine above.
        // It needs a clip of at least two samples, or there is no step to pick.
        const float typicalStep = steps[steps.size() * 99 / 100];
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 0.99f);
        if (sound.loops) {
            // On wrapping, the last sample is followed by the first, so their difference is one
            // more step. The floor of 0.01 keeps smooth sounds with tiny steps from failing over a
            // jump that small.
            EXPECT_LE(std::abs(s.back() - s.front()), std::max(typicalStep, 0.01f)) << "the loop clicks at its seam";
        } else {
            // A sound that plays once starts from silence and ends in it, so both ends have to lie
            // near zero or the jump would click.
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
        }
    }
}

}  // namespace

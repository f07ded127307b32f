// Tweens play forward and backward, from the start or from where they stand, in unscaled time.
#include <gtest/gtest.h>

#include "engine/core/AnimationCurve.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Tween.h"

using namespace engine;

namespace {

// Evaluates animation curves directly, then runs position, volume and alpha tweens and reads the
// value each one writes to its target. The fixture steps one frame before a test touches its
// tween. Tests then pick a starting point with Play or Sample and either advance time in steps of
// 0.05 seconds or check the sampled value at once.
TEST(AnimationCurve, EvaluatesBetweenAndBeyondItsKeys) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 10);
    const AnimationCurve ease = AnimationCurve::EaseInOut();
    struct Case {
        const AnimationCurve& curve;
        float time;
        float expected;
    };
    // The linear curve climbs 5 per unit of time, so 0.5 gives 2.5, and outside its keys it holds
    // the nearest end value. The eased one at 0.25 gives 3 · 0.0625 - 2 · 0.015625 = 0.15625.
    const Case cases[] = {
        {linear, -1.0f, 0.0f}, {linear, 0.5f, 2.5f}, {linear, 2.0f, 10.0f},
        {linear, 3.0f, 10.0f}, {ease, 0.5f, 0.5f},   {ease, 0.25f, 0.15625f},  // smoothstep: 3t^2 - 2t^3
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << "t=" << c.time;
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.3f) << "an empty curve is the identity";
}

class TweenTest : public engine::testing::EngineTest {
protected:
    // This initializer runs after the base class is built and before the constructor body, which
    // already uses the tween.
    TweenPosition* tween = GameObject::Create("panel")->AddComponent<TweenPosition>();
    TweenTest() {
        tween->from = {0, 0, 0};
        tween->to = {10, 0, 0};
        tween->duration = 1.0f;
        Step();  // Start
    }
    float X() const { return tween->transform()->localPosition().x; }
};

TEST_F(TweenTest, ForwardFromStartRunsInUnscaledTimeAndFinishesOnce) {
    int finished = 0;
    tween->onFinished.Add([&] { ++finished; });
    // In scaled time half a second would count as 0.005 and leave the panel near 0.05 instead of
    // 5.
    Time::SetTimeScale(0.01f);
    tween->Play(true, true);
    StepSeconds(0.5, 0.05);
    // One step of 0.05 seconds moves the panel by 0.5, so the tolerance forgives a single frame
    // either way.
    EXPECT_NEAR(X(), 5.0f, 0.6f);
    StepSeconds(0.6, 0.05);
    EXPECT_EQ(X(), 10.0f);
    EXPECT_FALSE(tween->isPlaying());
    // Keeps running past the end, where a repeated finish would raise the count to 2.
    StepSeconds(0.5, 0.05);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, BackwardFromWhereItStandsAndToggleInPlace) {
    tween->Sample(0.6f);
    EXPECT_FLOAT_EQ(X(), 6.0f);
    tween->PlayReverse();
    // Starts at 0.6 and goes back 0.3 of the one-second duration, so about 3 is left.
    StepSeconds(0.3, 0.05);
    EXPECT_NEAR(X(), 3.0f, 0.6f);
    tween->Toggle();
    EXPECT_TRUE(tween->playingForward());
    StepSeconds(1.0, 0.05);
    EXPECT_EQ(X(), 10.0f);

    tween->Play(false, true);  // backward from its end
    EXPECT_EQ(X(), 10.0f);
    // The beginning is the from value even after a backward play, so the panel lands on 0 and not
    // on 10.
    tween->ResetToBeginning();
    EXPECT_EQ(X(), 0.0f);
    EXPECT_FALSE(tween->isPlaying());
}

TEST_F(TweenTest, ScaledTweenStopsWhenPausedAndVolumeTweenDrivesItsSource) {
    tween->ignoreTimeScale = false;
    Time::SetTimeScale(0.0f);
    tween->Play(true, true);
    StepSeconds(1.0, 0.05);
    EXPECT_EQ(X(), 0.0f);
    Time::SetTimeScale(1.0f);

    GameObject* music = GameObject::Create("music");
    auto* source = music->AddComponent<AudioSource>();
    auto* volume = music->AddComponent<TweenVolume>();
    volume->duration = 0.5f;
    Step();
    volume->PlayForward();
    // Slightly longer than the 0.5 second duration, so the volume reaches its end value exactly.
    StepSeconds(0.6, 0.05);
    EXPECT_EQ(source->volume, 1.0f);
    volume->PlayReverse();
    StepSeconds(0.6, 0.05);
    EXPECT_EQ(source->volume, 0.0f);
}

TEST_F(TweenTest, AlphaTweenFadesItsGroupElseItsGraphic) {
    GameObject* panel = GameObject::Create("panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* fade = panel->AddComponent<TweenAlpha>();
    GameObject* label = GameObject::Create("label");
    label->transform()->SetParent(panel->transform());
    auto* text = label->AddComponent<Text>();
    auto* textFade = label->AddComponent<TweenAlpha>();
    textFade->from = 1.0f;
    textFade->to = 0.5f;
    Step();
    fade->Sample(0.25f);
    textFade->Sample(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_FLOAT_EQ(text->alpha(), 0.5f);
    // Only the group counts here: with the text's own 0.5 multiplied in, the result would be
    // 0.125.
    EXPECT_FLOAT_EQ(GroupAlpha(label), 0.25f);
    group->interactable = false;
    EXPECT_FALSE(GroupsAllowInput(label));
}

}  // namespace

// The animator: states scrubbed to a normalised time, triggers, clips that drive
// transforms, visibility and component fields.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// A component with a colour field, as a renderer or an interface element has.
class Tint final : public Component {
    TESSVALE_COMPONENT(Tint)
public:
    Color color = Color::White();
    // The name given here is what the "color" track refers to when the animator writes the field.
    void Reflect(FieldVisitor& v) override { v("color", color); }
};

AnimationTrack Track(std::string path, std::string property, std::vector<AnimationKey> keys,
                     std::string component = "") {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = std::move(property);
    track.component = std::move(component);
    track.keys = std::move(keys);
    return track;
}

// Builds a root with one child and a single-layer animator with three states: one left by trigger,
// one scrubbed at speed 0, and one that plays out and hands on to Idle.
class AnimatorTest : public engine::testing::EngineTest {
protected:
    GameObject* root = GameObject::Create("Hole");
    GameObject* dirt = GameObject::Create("Dirt");
    Animator* animator = nullptr;

    AnimatorTest() {
        // The clips address the child by the path "Dirt", which is looked up below the animator's
        // own object.
        dirt->transform()->SetParent(root->transform(), false);
        dirt->AddComponent<Tint>();
        animator = root->AddComponent<Animator>();
        // Both tracks run from 0 to 1 over the clip's two seconds, so the height and the alpha
        // equal the normalised time.
        AnimationClip fill{"Fill",
                           2.0f,
                           {Track("Dirt", "localScale", {{0, {1, 0, 1, 0}}, {2, {1, 1, 1, 0}}}),
                            Track("Dirt", "color", {{0, {1, 1, 1, 0}}, {2, {1, 1, 1, 1}}}, "Tint")}};
        // A single key holds for the whole clip; its 0 is not above 0.5, so the child is switched
        // off.
        AnimationClip pop{"Pop", 0.5f, {Track("Dirt", "active", {{0, {0, 0, 0, 0}}})}};
        animator->clips = {fill, pop};
        AnimatorState idle{"Idle", "", 1.0f, false, "", {{"Greet", "Pop"}}};
        AnimatorState filling{"FillHoleAnimation", "Fill", 0.0f, false, "", {}};
        AnimatorState popping{"Pop", "Pop", 1.0f, false, "Idle", {}};
        animator->layers = {AnimatorLayer{"Base", "Idle", {idle, filling, popping}}};
        Step();
    }
    float DirtHeight() const { return dirt->transform()->localScale().y; }
};

TEST_F(AnimatorTest, ScrubbedStateHoldsItsPoseAndDrivesFields) {
    // 0.25 of a 2 s clip samples at 0.5 s, a quarter of the way between the keys.
    animator->Play("FillHoleAnimation", 0, 0.25f);
    EXPECT_FLOAT_EQ(DirtHeight(), 0.25f);
    Step(10);  // speed 0: the pose stays where it was put
    EXPECT_FLOAT_EQ(DirtHeight(), 0.25f);
    // Alpha comes from the fourth value of the colour keys, 0 to 1, so it matches the height.
    EXPECT_FLOAT_EQ(dirt->GetComponent<Tint>()->color.a, 0.25f);
    animator->Play("FillHoleAnimation", 0, 0.95f);
    EXPECT_FLOAT_EQ(DirtHeight(), 0.95f);
    EXPECT_EQ(animator->CurrentStateName(), "FillHoleAnimation");
}

TEST_F(AnimatorTest, TriggerLeadsOnlyFromStatesThatUseItAndStaysSetUntilUsed) {
    // This state has no transitions, so the trigger set next has nothing to use it and must
    // survive the step.
    animator->Play("FillHoleAnimation");
    animator->SetTrigger("Greet");
    Step();
    EXPECT_EQ(animator->CurrentStateName(), "FillHoleAnimation");
    EXPECT_TRUE(animator->IsTriggerSet("Greet"));
    animator->Play("Idle");
    // Idle's transition uses the trigger in this Update, and entering Pop hides the child at once,
    // before any clip time passes.
    Step();
    EXPECT_EQ(animator->CurrentStateName(), "Pop");
    EXPECT_FALSE(animator->IsTriggerSet("Greet"));
    EXPECT_FALSE(dirt->activeSelf());
    // Each 0.05 s step adds 0.1 to the 0.5 s clip, so 0.6 s passes the end with room for rounding.
    StepSeconds(0.6, 0.05);  // the clip ends and the state hands on to its next
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
    animator->Play("FillHoleAnimation", 0, 0.5f);
    // Differs from the real name only in case, which shows that state names are matched exactly.
    animator->Play("fillholeanimation", 0, 0.9f);
    animator->Play("FillHoleAnimation", 3, 0.9f);
    EXPECT_FLOAT_EQ(DirtHeight(), 0.5f);
    EXPECT_EQ(log.Count("has no state 'fillholeanimation'"), 1u);
    EXPECT_EQ(log.Count("no layer 3"), 1u);
}

}  // namespace

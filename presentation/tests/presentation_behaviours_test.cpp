// The small presentation behaviours: flip-book frames, the spot-light and move-to tweens,
// billboards, input off for faded groups, the auto-scrolling list and show/hide buttons.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "presentation/AutoScroll.h"
#include "presentation/DisableWhileInvisible.h"
#include "presentation/FaceCamera.h"
#include "presentation/KeyPress.h"
#include "presentation/SetActive.h"
#include "presentation/TextureAnimator.h"
#include "presentation/TweenSpotLight.h"
#include "presentation/TweenToTransformPosition.h"

using namespace engine;

namespace {

// Runs small scenes through the engine's frames and checks what the behaviours leave on their
// objects. StepSeconds moves time on in thin slices, so that timed checks can fall between two
// changes instead of on one; Step runs whole frames for work done in an update or at the end of a
// frame. Several tests build their objects inactive and switch them on last, so the behaviours
// first run with their settings in place. The fixture adds nothing to the engine's own.
class PresentationTest : public engine::testing::EngineTest {};

// The frames a 10 fps flip-book shows over `count` frame steps, read from its sprite renderer.
std::vector<int> FramesShown(TextureAnimator* animator, int count, const std::function<void(double)>& step) {
    auto* sprite = animator->GetComponent<SpriteRenderer>();
    std::vector<int> shown;
    step(0.05);  // read each frame in the middle of its tenth of a second
    // Without a sprite renderer the result stays empty, which fails the caller's comparison.
    for (int i = 0; i < count && sprite; ++i) {
        const std::string& path = sprite->sprite.path();
        // The frame number is the last character of the path, so "Frames/F3" gives 3; this works
        // for single digits only. An empty path gives -1.
        shown.push_back(path.empty() ? -1 : path.back() - '0');
        step(0.1);
    }
    return shown;
}

TEST_F(PresentationTest, AFlipBookLoopsHoldsItsLastFrameOrRemovesItsParent) {
    struct Case {
        const char* name;
        bool stopOnEnd;
        std::vector<int> expected;
    };
    // Seven reads of four frames go past the end, which is where looping and holding differ: the
    // fifth read is 0 or 3.
    const Case cases[] = {
        {"looping", false, {0, 1, 2, 3, 0, 1, 2}},
        {"holding", true, {0, 1, 2, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        GameObject* object = GameObject::Create(c.name);
        object->AddComponent<SpriteRenderer>();
        auto* animator = object->AddComponent<TextureAnimator>();
        animator->fps = 10;
        for (int i = 0; i < 4; ++i) animator->spriteFrames.emplace_back("Frames/F" + std::to_string(i));
        Step(1);  // started (a play asked for before Start restarts with the scene's settings)
        animator->Play(c.stopOnEnd);
        // The reads fall at 0.05, 0.15 and so on up to 0.65 seconds after Play.
        const auto shown = FramesShown(animator, 7, [this](double s) { StepSeconds(s, 0.01); });
        EXPECT_EQ(shown, c.expected) << c.name;
        engine::Destroy(object);
        Step(1);
    }

    GameObject* parent = GameObject::Create("Effect");
    GameObject* child = GameObject::Create("Puff");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<SpriteRenderer>();
    auto* animator = child->AddComponent<TextureAnimator>();
    animator->fps = 10;
    animator->killOnEnd = true;
    for (int i = 0; i < 4; ++i) animator->spriteFrames.emplace_back("Frames/F" + std::to_string(i));
    // A Ref can be tested after the object is destroyed, where the raw pointer would dangle.
    const Ref<GameObject> effect(parent);
    Step(1);
    animator->Play(false);
    // Frame 3 shows from 0.3 to 0.4 seconds, so the effect must still be there at 0.35.
    StepSeconds(0.35, 0.01);
    EXPECT_TRUE(effect) << "alive while frames 0 to 3 show";
    // Now at 0.45 seconds, past the end of the last frame's time.
    StepSeconds(0.1, 0.01);
    Step(1);  // destroyed at the end of the frame
    EXPECT_FALSE(effect) << "gone once the last frame has been shown";
}

TEST_F(PresentationTest, NewFramesRewindUnlessTheyAreTheSameAndScenePlayStartsByItself) {
    GameObject* object = GameObject::Create("Sign");
    // Kept inactive until the frames, the rate and `isPlaying` are set, so that the first enable
    // finds them.
    object->SetActive(false);
    object->AddComponent<SpriteRenderer>();
    auto* animator = object->AddComponent<TextureAnimator>();
    animator->fps = 10;
    animator->isPlaying = true;  // as set in a scene
    for (int i = 0; i < 4; ++i) animator->spriteFrames.emplace_back("Frames/F" + std::to_string(i));
    object->SetActive(true);
    // At 10 fps the position moves on at 0.1 and 0.2 seconds, so it stands at 2 by 0.25.
    StepSeconds(0.25, 0.01);
    EXPECT_EQ(animator->_pos, 2);
    // A copy is passed, so the lists can only be found equal by their contents.
    animator->SetSpriteFrames(TextureAnimator::Frames(animator->spriteFrames), false);
    EXPECT_EQ(animator->_pos, 2) << "the same frames: nothing changes";
    animator->SetSpriteFrames({AssetRef<Texture>("Frames/G0"), AssetRef<Texture>("Frames/G1")}, false);
    EXPECT_EQ(animator->_pos, 0);
    animator->Stop();
    // Three frames' worth of time, enough to show a routine that was still running.
    StepSeconds(0.3, 0.01);
    EXPECT_EQ(animator->_pos, 0) << "stopped where it stood";
}

TEST_F(PresentationTest, TheSpotLightTweenBlendsTheConeAngle) {
    GameObject* object = GameObject::Create("Spot");
    auto* light = object->AddComponent<Light>();
    light->type = LightType::Spot;
    light->spotAngle = 50.0f;
    auto* tween = object->AddComponent<TweenSpotLight>();
    tween->from = 20.0f;
    tween->to = 60.0f;
    // A quarter of the way: 20 * 0.75 + 60 * 0.25 = 30.
    tween->Sample(0.25f);
    EXPECT_FLOAT_EQ(light->spotAngle, 30.0f);

    // No step follows, so the angle has to be set inside Begin itself.
    TweenSpotLight* begun = TweenSpotLight::Begin(object, 0.0f, 80.0f);
    EXPECT_EQ(begun, tween) << "reused";
    EXPECT_FLOAT_EQ(light->spotAngle, 80.0f);
    EXPECT_FALSE(tween->enabled());
    TweenSpotLight::Begin(object, 1.0f, 40.0f);
    EXPECT_FLOAT_EQ(tween->from, 80.0f) << "from the current angle";
    // Half of the way from 80 to 40 is 60. At an even pace one slice of 0.01 seconds is worth 0.4
    // degrees, which the tolerance of 0.5 covers.
    StepSeconds(0.5, 0.01);
    EXPECT_NEAR(light->spotAngle, 60.0f, 0.5f);
}

TEST_F(PresentationTest, MoveToTransformFollowsItsDestinationAndParentsAtTheEnd) {
    GameObject* mover = GameObject::Create("Mover");
    GameObject* dock = GameObject::Create("Dock");
    dock->transform()->SetPosition({10, 0, 0});
    auto* tween = TweenToTransformPosition::Begin(mover, 1.0f, dock->transform());
    // Can be set after Begin, which leaves it alone, because it is read only when the move
    // finishes.
    tween->parentWhenFinished = true;
    StepSeconds(0.5, 0.01);
    EXPECT_NEAR(mover->transform()->position().x, 5.0f, 0.2f);
    ASSERT_NE(GameObject::Find("from"), nullptr) << "the start marker";
    dock->transform()->SetPosition({10, 4, 0});  // the destination moves: the tween follows
    // Brings the total to 1.1 seconds, past the duration of 1. At the end the blend is wholly the
    // destination's present position, hence the tight tolerance on y.
    StepSeconds(0.6, 0.01);
    EXPECT_NEAR(mover->transform()->position().y, 4.0f, 1e-4f);
    EXPECT_EQ(mover->transform()->parent(), dock->transform());
    // The marker is destroyed at the end of a frame, so one more step is run before looking for
    // it.
    Step(1);
    EXPECT_EQ(GameObject::Find("from"), nullptr) << "the marker goes when the play ends";

    GameObject* second = GameObject::Create("Second");
    // With no duration the move is complete when Begin returns, so no step is needed.
    TweenToTransformPosition::Begin(second, 0.0f, dock->transform());
    EXPECT_NEAR(Vector3::Distance(second->transform()->position(), {10, 4, 0}), 0.0f, 1e-4f) << "at once";
}

TEST_F(PresentationTest, ABillboardFacesItsTarget) {
    GameObject* sign = GameObject::Create("Sign");
    GameObject* eye = GameObject::Create("Eye");
    // At distance 5 from the sign, so the expected forward direction is (0.6, 0.8, 0).
    eye->transform()->SetPosition({3, 4, 0});
    sign->AddComponent<FaceCamera>()->SetTarget(eye->transform());
    Step(1);
    const Vector3 forward = sign->transform()->forward();
    EXPECT_NEAR(Vector3::Distance(forward, Vector3(3, 4, 0).Normalized()), 0.0f, 1e-4f);
}

TEST_F(PresentationTest, AFadedGroupTakesNoTapsBelowItsCutoff) {
    GameObject* panel = GameObject::Create("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    panel->AddComponent<DisableWhileInvisible>();
    // The cutoff of 0.9 itself still counts as usable. Usable and unusable rows alternate, so a
    // group that kept its earlier state would fail.
    for (const auto& [alpha, usable] : {std::pair{0.9f, true}, {0.89f, false}, {1.0f, true}, {0.0f, false}}) {
        group->alpha = alpha;
        Step(1);
        EXPECT_EQ(group->interactable, usable) << alpha;
        EXPECT_EQ(group->blocksRaycasts, usable) << alpha;
    }
}

TEST_F(PresentationTest, AnAutoScrollingListWaitsAfterOpeningAndAfterEveryDrag) {
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    GameObject* view = GameObject::Create("View");
    view->transform()->SetParent(root->transform());
    // Switching the view on later stands for opening the list, which is when the first wait
    // begins.
    view->SetActive(false);
    auto* viewRect = view->AddComponent<RectTransform>();
    viewRect->sizeDelta = {400, 300};
    GameObject* list = GameObject::Create("Content");
    list->transform()->SetParent(view->transform());
    auto* listRect = list->AddComponent<RectTransform>();
    // Stretched across the view's width and hung from its top edge. The content is 3000 high in a
    // view of 300, so there is plenty left to scroll.
    listRect->anchorMin = {0, 1};
    listRect->anchorMax = {1, 1};
    listRect->pivot = {0.5f, 1};
    listRect->sizeDelta = {0, 3000};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = listRect;
    auto* autoScroll = view->AddComponent<AutoScroll>();
    autoScroll->targetVelocity = {0, 60};
    view->SetActive(true);
    EXPECT_TRUE(autoScroll->paused);
    StepSeconds(1.9, 0.02);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f) << "at the top for two seconds";
    // 2.9 seconds after opening, past the two-second wait.
    StepSeconds(1.0, 0.02);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 1.0f) << "then drifting";
    // Dragged every second, it never resumes; let go, it drifts two seconds after the last drag.
    for (int i = 0; i < 4; ++i) {
        autoScroll->OnDrag(PointerEventData{});
        StepSeconds(1.0, 0.02);
        EXPECT_TRUE(autoScroll->paused);
    }
    // With the second already run after the last drag this makes 2.1 seconds, just over the wait.
    StepSeconds(1.1, 0.02);
    EXPECT_FALSE(autoScroll->paused);
    // Checked without a step, so the jump to the top has to happen in the call.
    autoScroll->ResetScroll();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(PresentationTest, ShowHideAndToggleWorkOnTheObjectsOwnFlag) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* panel = GameObject::Create("Panel");
    panel->transform()->SetParent(parent->transform());
    auto* buttons = panel->AddComponent<SetActive>();
    parent->SetActive(false);
    // The panel's own flag is still true here; a toggle based on whether it is visible would set
    // it to true again and fail.
    buttons->Toggle();
    EXPECT_FALSE(panel->activeSelf()) << "shown in itself, though its parent hides it: toggling hides";
    buttons->Toggle();
    EXPECT_TRUE(panel->activeSelf());
    buttons->False();
    EXPECT_FALSE(panel->activeSelf());
    buttons->True();
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(PresentationTest, AKeyPressesItsButtonOnlyWhileTheButtonCouldTakeATap) {
    auto& input = engine().AddSubsystem<InputSystem>();
    GameObject* panel = GameObject::Create("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    GameObject* object = GameObject::Create("Start");
    object->transform()->SetParent(panel->transform());
    auto* button = object->AddComponent<Button>();
    object->AddComponent<KeyPress>()->keys = {"Return", "GamepadSouth"};
    int presses = 0;
    // Captures the counter by reference, so it must outlive the presses below.
    button->onClick.Add([&presses] { ++presses; });
    auto press = [&](KeyCode key) {
        // Press and release each get a frame, so the next press starts from a key that is up.
        input.InjectKey(key, true);
        Step(1);
        input.InjectKey(key, false);
        Step(1);
    };
    press(KeyCode::Return);
    press(KeyCode::GamepadSouth);
    // Not among the button's keys, so the count stays at 2 after three presses.
    press(KeyCode::Space);
    EXPECT_EQ(presses, 2);
    // The group sits on the parent and not on the button, so the key press has to respect groups
    // further up.
    group->interactable = false;
    press(KeyCode::Return);
    EXPECT_EQ(presses, 2) << "not under a group that takes no input";
}

}  // namespace

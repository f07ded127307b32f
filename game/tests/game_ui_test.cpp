// The game scene's interface driven by touches: the drive stick's axes, the drag surface
// behind it, and the pause button's binding.
#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/Joystick.h"
#include "dozer/RotateControl.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/GameController.h"
#include "game/GameKeys.h"
#include "game/GlobalData.h"
#include "game/LevelBase.h"
#include "game/tests/GameTestSupport.h"
#include "presentation/OnDragDetector.h"
#include "presentation/OrbitCamera.h"
#include "terrain/TerrainController.h"

namespace {

using namespace engine;

// Loads the Game scene afresh for each test and drives it from outside: injected touches and keys
// go into the input system, a stepped frame lets the scene react, and the test then reads axes,
// panels, blade or time scale. The subsystems are added before the scene loads, so that they are
// in place when its components start. The stick and drag pointers lead into that scene and hold
// only while it stays loaded.
class GameUiTest : public GameTest {
protected:
    void SetUp() override {
        input = &engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<EventSystem>();
        engine().AddSubsystem<PhysicsWorld>();
        engine().scenes().LoadBuildList();
        ASSERT_TRUE(engine().scenes().LoadSceneNow("Game"));
        Step(3, 0.02);
        GameObject* knob = GameObject::Find("Canvas/GameUI/DriveStick/Knob");
        ASSERT_NE(knob, nullptr);
        stick = knob->GetComponent<Joystick>();
        ASSERT_NE(stick, nullptr);
        GameObject* surface = GameObject::Find("Canvas/DragSurface");
        ASSERT_NE(surface, nullptr);
        drag = surface->GetComponent<OnDragDetector>();
        ASSERT_NE(drag, nullptr);
    }
    // Sets one finger's state and runs a single frame on it. Repeating the call with the same
    // finger drags it, and down = false lifts it, so a click is two calls at one point.
    void Touch(int finger, Vector2 at, bool down = true) {
        input->InjectTouch(finger, at, down);
        Step(1, 0.02);
    }
    Vector2 Centre(const char* path) { return GameObject::Find(path)->GetComponent<RectTransform>()->ScreenPivot(); }

    InputSystem* input = nullptr;
    Joystick* stick = nullptr;
    OnDragDetector* drag = nullptr;
};

TEST_F(GameUiTest, DraggingTheDriveStickMovesTheDriveAxisAndNotTheCamera) {
    const Vector2 start = stick->StartScreenPosition();
    Touch(1, start);
    Touch(1, start + Vector2{0, 40});
    Touch(1, start + Vector2{-20, 60});
    EXPECT_FALSE(drag->dragging);
    // The stick counts whole pixels from its rest position, so one pixel may be cut away.
    const float range = float(stick->movementRange);
    // An axis is the offset from the rest position divided by movementRange, so multiplying gives
    // pixels again. The finger ends at (-20, 60) from the start: Drive reads 60, where counting
    // from the previous touch at (0, 40) would give 20.
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Drive") * range, 60.0f, 1.0f);
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Turn") * range, -20.0f, 1.0f);
    EXPECT_GT(Centre("Canvas/GameUI/DriveStick/Knob").y, start.y + 50.0f);  // the knob follows the finger
    // Lifted where it last was, so the change in axis and knob comes from the release and not from
    // a move.
    Touch(1, start + Vector2{-20, 60}, false);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), 0.0f);
    EXPECT_NEAR(Vector2::Distance(Centre("Canvas/GameUI/DriveStick/Knob"), start), 0.0f, 1e-3f);
}

TEST_F(GameUiTest, ADragOnOpenGroundOrbitsWhileTheOtherFingerHoldsTheStick) {
    const Vector2 start = stick->StartScreenPosition();
    Touch(1, start);
    Touch(1, start + Vector2{30, 0});
    const Vector2 sky{640, 600};
    auto* orbit = GameObject::FindObjectOfType<OrbitCamera>();
    ASSERT_NE(orbit, nullptr);
    orbit->interactionEnabled = true;  // as once a level has opened
    // Both values are taken after the stick finger has moved and before the sky finger lands, so a
    // later difference is the sky finger's doing.
    const float distanceBefore = orbit->distance;
    const float yawBefore = orbit->x;
    Touch(2, sky);
    Touch(2, sky + Vector2{40, 0});
    Touch(2, sky + Vector2{80, 0});
    EXPECT_TRUE(drag->dragging);
    // Finger 1 gets no new touch while finger 2 moves, yet its 30 pixels to the right must still
    // count.
    EXPECT_GT(CrossPlatformInput::GetAxis("Turn"), 0.0f);
    EXPECT_NE(orbit->x, yawBefore) << "the sky finger orbits";
    EXPECT_EQ(orbit->distance, distanceBefore) << "the stick finger and the sky finger are not a pinch";
    Touch(2, sky + Vector2{40, 0}, false);
    EXPECT_FALSE(drag->dragging);
}

TEST_F(GameUiTest, ThePauseButtonStopsTimeThroughItsBinding) {
    // The flag is static and belongs to no scene, so the test sets it instead of relying on the
    // value it finds.
    GlobalData::disablePause = false;
    const Vector2 pause = Centre("Canvas/GameUI/PauseButton");
    Touch(1, pause);
    Touch(1, pause, false);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(log.Contains("no operation"));
}

// The tile level's own "Target view" button, by touch and by the T key.
TEST_F(GameUiTest, TheTileLevelsTargetViewButtonAndItsKeyToggleTheView) {
    auto level = engine().resources().Load<Prefab>("Levels/DigTileTrench");
    ASSERT_TRUE(level);
    GameObject* root = Instantiate(*level);
    ASSERT_TRUE(root);
    Step(3, 0.02);
    TerrainController* tiles = TerrainController::instance.Get();
    ASSERT_TRUE(tiles && tiles->terrainLoaded);
    Transform* toggle = root->transform()->Find("Target View/Toggle");
    ASSERT_TRUE(toggle);
    const Vector2 button = toggle->GetComponent<RectTransform>()->ScreenPivot();
    Touch(1, button);
    Touch(1, button, false);
    EXPECT_TRUE(tiles->targetViewEnabled);
    // The touch left the view on, so one press of T has to turn it off: button and key act on the
    // same flag.
    input->InjectKey(KeyCode::T, true);
    Step(1, 0.02);
    input->InjectKey(KeyCode::T, false);
    Step(1, 0.02);
    EXPECT_FALSE(tiles->targetViewEnabled) << "T pressed it again";
}

// Playing from the keyboard alone: H shows the help, E lowers the blade (the gauge follows),
// Backspace and the pause panel's "Reset dozer" put an overturned dozer back at the start,
// each for one damage.
TEST_F(GameUiTest, KeysWorkTheBladeShowTheHelpAndResetTheDozerForOneDamage) {
    GlobalData::disablePause = false;
    auto* controller = GameController::instance.Get();
    ASSERT_TRUE(controller);
    DozerController* dozer = controller->dozer.Get();
    ASSERT_TRUE(dozer && dozer->userControl && dozer->bladeControl);
    // The level opens over many frames. The loop stops as soon as the dozer can be driven; 3000
    // frames of 0.02 s cap the wait at 60 s.
    for (int i = 0; i < 3000 && !dozer->userControl->canDrive; ++i) Step(1, 0.02);
    ASSERT_TRUE(dozer->userControl->canDrive) << "the first level opened";
    LevelBase* level = controller->currentLevel.Get();
    ASSERT_TRUE(level);
    // Holds a key for the given number of frames, then runs one frame with it up, so two calls
    // with the same key are two separate presses.
    auto key = [&](KeyCode k, int frames = 1) {
        input->InjectKey(k, true);
        Step(frames, 0.02);
        input->InjectKey(k, false);
        Step(1, 0.02);
    };

    auto* keys = GameObject::FindObjectOfType<GameKeys>();
    GameObject* help = keys ? keys->helpPanel.Get() : nullptr;
    ASSERT_TRUE(help);
    EXPECT_EQ(help->name(), "HelpPanel");
    EXPECT_FALSE(help->activeSelf());
    key(KeyCode::H);
    EXPECT_TRUE(help->activeSelf());
    key(KeyCode::H);
    EXPECT_FALSE(help->activeSelf());

    auto* caption = GameObject::Find("Canvas/GameUI/BladeGauge/Caption")->GetComponent<Text>();
    auto* fill = GameObject::Find("Canvas/GameUI/BladeGauge/Fill")->GetComponent<RectTransform>();
    EXPECT_EQ(caption->GetText(), "Blade up");
    const float upHeight = fill->sizeDelta.y;
    // Five frames are 0.1 s, enough to start the blade but not to finish its travel, hence the
    // caption in between. The 100 frames that follow give it 2 s to arrive.
    key(KeyCode::E, 5);
    EXPECT_EQ(caption->GetText(), "Lowering blade");
    Step(100, 0.02);
    EXPECT_TRUE(dozer->bladeControl->bladeDown);
    EXPECT_EQ(caption->GetText(), "Blade down");
    EXPECT_LT(fill->sizeDelta.y, upHeight);
    key(KeyCode::Q);
    EXPECT_FALSE(dozer->bladeControl->bladeDown) << "Q raises it again";
    auto* twist = dozer->GetComponentInChildren<RotateControl>();
    ASSERT_TRUE(twist);
    const float straight = twist->currentTwistAmount;
    key(KeyCode::Z, 10);
    EXPECT_GT(twist->currentTwistAmount, straight) << "Z twists the blade one way";
    // C is held three times as long as Z, so it can undo the 10 frames of Z and then go past the
    // straight position.
    key(KeyCode::C, 30);
    EXPECT_LT(twist->currentTwistAmount, straight) << "C the other";
    EXPECT_GE(twist->currentTwistAmount, 0.0f);

    const int damage = level->GetDamage();
    const Vector3 start = level->dozerStartPos->position();
    // The roll of 180 degrees turns the dozer upside down, about 3.6 units from the start (the
    // square root of 4 + 9), well outside the 0.5 allowed after the reset.
    dozer->transform()->SetPositionAndRotation(start + Vector3(2, 0, 3), Quaternion::Euler(0, 0, 180));
    Step(50, 0.02);
    key(KeyCode::Backspace);
    Step(50, 0.02);
    EXPECT_EQ(level->GetDamage(), damage + 1);
    // A dot product of 0.95 allows a tilt of about 18 degrees.
    EXPECT_GT(Vector3::Dot(dozer->transform()->up(), Vector3::Up()), 0.95f) << "on its tracks again";
    EXPECT_LT(Vector3::Distance(dozer->transform()->position(), start), 0.5f) << "at the level's start";

    key(KeyCode::Escape);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Step(30, 0.02);  // the panel slides in
    // Read after the slide, because the touch has to hit the button where it comes to rest.
    const Vector2 reset = Centre("Canvas/PausePanel/ResetDozer");
    Touch(1, reset);
    Touch(1, reset, false);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // This reset ends the pause as well. The dozer was already upright at the start, and the reset
    // still costs one damage on top of the one for Backspace.
    EXPECT_EQ(level->GetDamage(), damage + 2);
}

// The window losing the focus pauses the game; getting it back leaves the pause to the player.
TEST_F(GameUiTest, LosingTheWindowsFocusPausesTheGame) {
    GlobalData::disablePause = false;
    auto* keys = GameObject::FindObjectOfType<GameKeys>();
    ASSERT_TRUE(keys && keys->pausePanel);
    auto* services = engine().GetSubsystem<PlatformServices>();
    ASSERT_TRUE(services);
    Step(5, 0.02);
    EXPECT_FALSE(keys->pausePanel->shown());
    services->device().focused = false;
    Step(1, 0.02);
    EXPECT_TRUE(keys->pausePanel->shown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    services->device().focused = true;
    Step(5, 0.02);
    EXPECT_TRUE(keys->pausePanel->shown()) << "still paused until the player continues";
}

}  // namespace

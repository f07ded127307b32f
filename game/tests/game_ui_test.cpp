// The game scene's interface driven by touches: the drive stick's axes, the drag surface
// behind it, and the pause button's binding.
#include "dozer/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/GlobalData.h"
#include "game/tests/GameTestSupport.h"
#include "presentation/OnDragDetector.h"
#include "presentation/OrbitCamera.h"
#include "terrain/TerrainController.h"

namespace {

using namespace engine;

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
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Drive") * range, 60.0f, 1.0f);
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Turn") * range, -20.0f, 1.0f);
    EXPECT_GT(Centre("Canvas/GameUI/DriveStick/Knob").y, start.y + 50.0f);  // the knob follows the finger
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
    const float distanceBefore = orbit->distance;
    const float yawBefore = orbit->x;
    Touch(2, sky);
    Touch(2, sky + Vector2{40, 0});
    Touch(2, sky + Vector2{80, 0});
    EXPECT_TRUE(drag->dragging);
    EXPECT_GT(CrossPlatformInput::GetAxis("Turn"), 0.0f);
    EXPECT_NE(orbit->x, yawBefore) << "the sky finger orbits";
    EXPECT_EQ(orbit->distance, distanceBefore) << "the stick finger and the sky finger are not a pinch";
    Touch(2, sky + Vector2{40, 0}, false);
    EXPECT_FALSE(drag->dragging);
}

TEST_F(GameUiTest, ThePauseButtonStopsTimeThroughItsBinding) {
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
    input->InjectKey(KeyCode::T, true);
    Step(1, 0.02);
    input->InjectKey(KeyCode::T, false);
    Step(1, 0.02);
    EXPECT_FALSE(tiles->targetViewEnabled) << "T pressed it again";
}

}  // namespace

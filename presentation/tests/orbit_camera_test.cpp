// The orbit camera's reset and drag input, and the fixed cameras switcher.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "presentation/CameraController.h"
#include "presentation/OrbitCamera.h"

using namespace engine;

namespace {

// Builds a dozer with a start point and a target as children, a camera wired to them, and a drag
// surface on the right half of the screen. The tests inject touches, run frames with Step and read
// the camera's angles and pose. The fixture leaves the camera without a parent, because its Start
// finds the dozer by name in the first step. The camera switcher is tested apart from the fixture,
// on an engine of its own.
class OrbitCameraTest : public engine::testing::EngineTest {
protected:
    // The base fixture is built before these initialisers run, so the engine can already be used
    // here.
    InputSystem& input = engine().AddSubsystem<InputSystem>();
    GameObject* dozer = GameObject::Create("Dozer");
    GameObject* start = GameObject::Create("CameraStartPoint");
    GameObject* targetPoint = GameObject::Create("CameraTarget");
    OrbitCamera* camera = nullptr;
    OnDragDetector* drag = GameObject::Create("DragSurface")->AddComponent<OnDragDetector>();
    const float width = float(CurrentScreenSize().x);

    OrbitCameraTest() {
        start->transform()->SetParent(dozer->transform());
        targetPoint->transform()->SetParent(dozer->transform());
        targetPoint->transform()->SetLocalPosition({0, 1, 0});
        camera = GameObject::Create("Camera")->AddComponent<OrbitCamera>();
        camera->startPoint = start->transform();
        camera->target = targetPoint->transform();
        camera->dragDetector = drag;
        drag->screenArea = Vector4(0.5f, 0.0f, 0.5f, 1.0f);  // the right half of the screen
    }
    // The same finger id each time, so these tests cover turning and not pinching.
    void Finger(Vector2 position, bool down) { input.InjectTouch(1, position, down); }
};

TEST_F(OrbitCameraTest, ResetPutsTheCameraOnTheDozerAndClampsAPitchBelowTheHorizon) {
    start->transform()->SetLocalEulerAngles({-10, 30, 0});  // reads back as pitch 350
    // Runs Start and then the LateUpdate that applies the forced pose, though interaction is still
    // off.
    Step();
    EXPECT_EQ(camera->transform()->parent(), dozer->transform());
    EXPECT_EQ(camera->distance, 9.0f);
    EXPECT_NEAR(camera->x, 30.0f, 1e-3f);
    EXPECT_NEAR(camera->y, 80.0f, 1e-3f) << "an angle near 360 clamps to yMaxLimit";
    // Nine units behind the clamped rotation, raised by the target's local height of 1.
    const Vector3 expected = Quaternion::Euler(80, 30, 0) * Vector3(0, 0, -9) + Vector3(0, 1, 0);
    EXPECT_NEAR((camera->transform()->localPosition() - expected).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(OrbitCameraTest, OnlyADragOnTheSurfaceTurnsTheViewByTheStatedRate) {
    // Uses up the forced pose of the reset, so later changes of yaw can come only from touches.
    Step();
    camera->interactionEnabled = true;
    const float yaw = camera->x;
    Finger({width * 0.25f, 100}, true);  // a stick on the left half
    Step();
    // If this touch leaked through, 30 pixels would turn the view by 300 degrees at 1080 wide.
    Finger({width * 0.25f + 30, 100}, true);
    Step();
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(camera->x, yaw);
    Finger({width * 0.25f, 100}, false);
    Step();

    Finger({width * 0.75f, 100}, true);
    // The touch has to begin inside the area before it moves; the next step then sees a delta of
    // exactly one pixel.
    Step();
    Finger({width * 0.75f + 1, 100}, true);  // one pixel to the right
    Step();
    EXPECT_TRUE(drag->dragging);
    EXPECT_NEAR(camera->x - yaw, 120.0f * 9.0f * 10.0f / width, 1e-3f);  // 10 degrees at 1080 wide
    Finger({width * 0.75f + 1, 100}, false);
    Step(2);
    EXPECT_FALSE(drag->dragging);
}

TEST(CameraController, UnknownNameSwitchesEveryCameraOff) {
    engine::testing::HeadlessEngine headless;
    auto* controller = GameObject::Create("Cameras")->AddComponent<CameraController>();
    Camera* cams[4];
    // Taken by reference to the pointer, so the loop fills the array.
    for (Camera*& cam : cams) cam = GameObject::Create("Cam")->AddComponent<Camera>();
    controller->shoulderCam = cams[0];
    controller->plowCam = cams[1];
    controller->closeCam = cams[2];
    controller->highCam = cams[3];
    controller->ChangeCamera("plow");
    EXPECT_TRUE(cams[1]->gameObject()->activeSelf());
    EXPECT_EQ(cams[1]->gameObject()->tag(), "MainCamera");
    EXPECT_FALSE(cams[0]->gameObject()->activeSelf());
    // Differs from the known name only in its capital: the match is case-sensitive, and a miss
    // also switches off the camera that was on.
    controller->ChangeCamera("Plow");
    for (Camera* cam : cams) {
        EXPECT_FALSE(cam->gameObject()->activeSelf());
        EXPECT_EQ(cam->gameObject()->tag(), "Untagged");
    }
}

}  // namespace

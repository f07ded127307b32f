// Driver controls: stick and keys to track inputs, the treads' scroll, and the stick's axes.
#include "dozer/Joystick.h"
#include "dozer/tests/DozerTestSupport.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"

namespace dozer_testing {
namespace {

class ControlsTest : public DozerTest {
protected:
    void SetUp() override {
        Ground();
        ASSERT_TRUE(SpawnDozer());
        controls->turnSpeed = 0.5f;
        controls->driveSpeed = 1.0f;
        controls->deadzone = 0.1f;
        StepPhysics(2);
    }
    void Keys(std::initializer_list<KeyCode> held) {
        for (KeyCode k : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}) input->InjectKey(k, false);
        for (KeyCode k : held) input->InjectKey(k, true);
    }
};

TEST_F(ControlsTest, StickAndKeysBecomeTrackInputs) {
    struct Case { float turn, drive; std::initializer_list<KeyCode> keys; float right, left, leftTreadRate; };
    const Case cases[] = {
        {0.5f, -1.0f, {}, -0.75f, -1.0f, -1.25f * 1.5f},  // reversing mirrors the turn; -1.25 is clamped
        {0.05f, 0.6f, {}, 0.6f, 0.6f, 0.9f},             // turn inside the dead zone: straight
        {1.0f, 0.0f, {}, -0.5f, 0.5f, 0.75f},            // positive turn: left forward, right back
        {0.0f, 0.05f, {}, 0.0f, 0.0f, 0.0f},             // all inside the dead zone
        {0.0f, 0.0f, {KeyCode::W, KeyCode::S}, -1.0f, -1.0f, -1.5f},  // S wins: reverse
        {0.0f, 0.0f, {KeyCode::A, KeyCode::D}, -0.5f, 0.5f, 0.75f},   // D wins: turn right
        {-1.0f, 1.0f, {KeyCode::D}, 0.5f, 1.0f, 2.25f},               // keys override the stick
    };
    controls->canDrive = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "turn " << c.turn << " drive " << c.drive);
        SetStick(c.turn, c.drive);
        Keys(c.keys);
        StepPhysics();
        EXPECT_FLOAT_EQ(dozer->RightAccelInput(), c.right);
        EXPECT_FLOAT_EQ(dozer->LeftAccelInput(), c.left);
        EXPECT_FLOAT_EQ(controls->leftTread->uvAnimationRate.y, c.leftTreadRate);
    }
}

TEST_F(ControlsTest, WithoutCanDriveTheDozerIsHeldAndTheTreadsStandStill) {
    controls->canDrive = false;
    SetStick(1.0f, 1.0f);
    Keys({KeyCode::W});
    StepPhysics(10);
    EXPECT_EQ(dozer->RightAccelInput(), 0.0f);
    EXPECT_EQ(dozer->LeftAccelInput(), 0.0f);
    EXPECT_EQ(dozer->m_LeftWheels[0]->brakeTorque, FLT_MAX);
    EXPECT_EQ(controls->leftTread->uvAnimationRate.y, 0.0f);
    EXPECT_EQ(controls->rightTread->uvAnimationRate.y, 0.0f);
    EXPECT_EQ(dozer->maxAccelInput, controls->driveSpeed);
}

TEST_F(ControlsTest, TreadTextureScrollsWithItsRateOnItsOwnMaterialCopy) {
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    StepPhysics(50);  // one second
    const auto* left = controls->leftTread->GetComponent<MeshRenderer>()->sharedMaterial();
    const auto* right = controls->rightTread->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_NE(left, right);
    EXPECT_NEAR(left->mainTextureOffset().y, 1.5f, 0.05f);
    EXPECT_EQ(left->mainTextureOffset().y, controls->leftTread->uvOffset.y);
    EXPECT_EQ(engine().resources().Load<Material>("Dozer/Materials/Tread")->mainTextureOffset().y, 0.0f);
}

class JoystickTest : public DozerTest {
protected:
    Joystick* Stick(AxisOption axes, int range) {
        GameObject* knob = GameObject::Create("Knob");
        knob->SetActive(false);
        auto* stick = knob->AddComponent<Joystick>();
        stick->axesToUse = axes;
        stick->MovementRange = range;
        stick->horizontalAxisName = "Turn";
        stick->verticalAxisName = "Drive";
        knob->transform()->SetPosition({200, 150, 0});
        knob->SetActive(true);
        Step();
        return stick;
    }
    void SetScreenWidth(int width) { engine().GetSubsystem<PlatformServices>()->device().screen.width = width; }
};

TEST_F(JoystickTest, TwoAxisDragIsLimitedToACircleOfAShareOfTheScreenWidth) {
    SetScreenWidth(1080);
    Joystick* stick = Stick(AxisOption::Both, 10);
    EXPECT_EQ(stick->movementRange, 108);
    stick->OnDrag({{200 + 500.7f, 150 + 500.2f}});
    const Vector3 knob = stick->transform()->position();
    EXPECT_NEAR(Vector3::Distance(knob, {200, 150, 0}), 108.0f, 1e-3f);
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Turn"), 0.7071f, 1e-3f);
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Drive"), 0.7071f, 1e-3f);
    stick->OnDrag({{200 + 54.9f, 150 - 10.9f}});  // whole pixels, cut toward zero
    EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Turn"), 54.0f / 108.0f);
    EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Drive"), -10.0f / 108.0f);
    stick->OnPointerUp({{0, 0}});
    EXPECT_EQ(stick->transform()->position(), Vector3(200, 150, 0));
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), 0.0f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), 0.0f);
}

TEST_F(JoystickTest, OneAxisStickClampsItsAxisAndHasNoOther) {
    SetScreenWidth(1000);
    Joystick* stick = Stick(AxisOption::OnlyVertical, 10);
    EXPECT_FALSE(CrossPlatformInput::AxisExists("Turn"));
    stick->OnDrag({{900, 150 - 400}});
    EXPECT_EQ(stick->transform()->position(), Vector3(200, 50, 0));
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), -1.0f);
    stick->gameObject()->SetActive(false);  // disabled: its axis leaves the registry
    EXPECT_FALSE(CrossPlatformInput::AxisExists("Drive"));
}

TEST_F(JoystickTest, ZeroTravelReadsAsCentredAndAStickNeverRemovesAnotherSticksAxis) {
    Joystick* first = Stick(AxisOption::OnlyHorizontal, 10);
    Joystick* second = Stick(AxisOption::OnlyHorizontal, 0);
    EXPECT_TRUE(log.Contains("already a virtual axis named Turn"));
    second->OnDrag({{260, 150}});
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), 0.0f);  // no travel, no division by zero
    second->gameObject()->SetActive(false);
    EXPECT_TRUE(CrossPlatformInput::AxisExists("Turn"));
    first->OnDrag({{264, 150}});
    EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Turn"), 64.0f / 128.0f);  // 1280 px headless screen
}

}  // namespace
}  // namespace dozer_testing

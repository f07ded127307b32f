// Driver controls: stick and keys to track inputs, the treads' scroll, and the stick's axes.
#include <algorithm>

#include "dozer/Joystick.h"
#include "dozer/tests/DozerTestSupport.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"

namespace dozer_testing {
namespace {

class ControlsTest : public DozerTest {
protected:
    // With these values a full turn is worth 0.5 on a track and a full drive 1.0, and stick values
    // below 0.1 count as zero. The expected numbers in the tests rest on them.
    void SetUp() override {
        Ground();
        ASSERT_TRUE(SpawnDozer());
        controls->turnSpeed = 0.5f;
        controls->driveSpeed = 1.0f;
        controls->deadzone = 0.1f;
        StepPhysics(2);
    }
    // Takes the complete set of drive keys to hold: any of W, S, A and D not in the list is
    // released, so an empty list lets go of all four.
    void Keys(std::initializer_list<KeyCode> held) {
        // Only the changes: releasing and pressing a key again before a frame would read as
        // up this frame and down the next.
        for (KeyCode k : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D})
            input->InjectKey(k, std::find(held.begin(), held.end(), k) != held.end());
    }
};

// Going forward, the right track gets drive minus turn and the left one drive plus turn, after
// scaling by the speeds. In the last case D makes the turn +1 against the stick's -1, while the
// drive still comes from the stick: right 1 - 0.5 = 0.5, left 1 + 0.5 = 1.5, clamped to 1.
TEST_F(ControlsTest, StickAndKeysBecomeTrackInputs) {
    struct Case {
        float turn, drive;
        std::initializer_list<KeyCode> keys;
        // The tread rate is 1.5 times the left track's value before the clamp. In the first case
        // the track is held to -1 but its tread scrolls at -1.25 * 1.5 = -1.875.
        float right, left, leftTreadRate;
    };
    const Case cases[] = {
        {0.5f, -1.0f, {}, -0.75f, -1.0f, -1.25f * 1.5f},              // reversing mirrors the turn; -1.25 is clamped
        {0.05f, 0.6f, {}, 0.6f, 0.6f, 0.9f},                          // turn inside the dead zone: straight
        {1.0f, 0.0f, {}, -0.5f, 0.5f, 0.75f},                         // positive turn: left forward, right back
        {0.0f, 0.05f, {}, 0.0f, 0.0f, 0.0f},                          // all inside the dead zone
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

// The stick and W both ask for movement, so the zeros below come from canDrive and not from
// missing input.
TEST_F(ControlsTest, WithoutCanDriveTheDozerIsHeldAndTheTreadsStandStill) {
    controls->canDrive = false;
    SetStick(1.0f, 1.0f);
    Keys({KeyCode::W});
    StepPhysics(10);
    EXPECT_EQ(dozer->RightAccelInput(), 0.0f);
    EXPECT_EQ(dozer->LeftAccelInput(), 0.0f);
    // A track with zero input is held by the largest brake torque there is, so the dozer stays put
    // and does not coast.
    EXPECT_EQ(dozer->m_LeftWheels[0]->brakeTorque, FLT_MAX);
    EXPECT_EQ(controls->leftTread->uvAnimationRate.y, 0.0f);
    EXPECT_EQ(controls->rightTread->uvAnimationRate.y, 0.0f);
    // The model still gets its input limit from the controls while driving is off.
    EXPECT_EQ(dozer->maxAccelInput, controls->driveSpeed);
}

// Full drive scrolls at 1.5 a second, so fifty steps should give an offset of 1.5. One step is
// worth 0.03, and the tolerance of 0.05 allows for being one step out.
TEST_F(ControlsTest, TreadTextureScrollsWithItsRateOnItsOwnMaterialCopy) {
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    StepPhysics(50);  // one second
    const auto* left = controls->leftTread->GetComponent<MeshRenderer>()->sharedMaterial();
    const auto* right = controls->rightTread->GetComponent<MeshRenderer>()->sharedMaterial();
    // The two treads need separate materials because they scroll at different rates in a turn. The
    // loaded Tread asset must stay at zero, or the scroll would leak into whatever else uses it.
    EXPECT_NE(left, right);
    EXPECT_NEAR(left->mainTextureOffset().y, 1.5f, 0.05f);
    EXPECT_EQ(left->mainTextureOffset().y, controls->leftTread->uvOffset.y);
    EXPECT_EQ(engine().resources().Load<Material>("Dozer/Materials/Tread")->mainTextureOffset().y, 0.0f);
}

class JoystickTest : public DozerTest {
protected:
    // A knob anchored at the bottom left of a canvas scaled from 1920 units across, its
    // rest position (200, 150) screen pixels.
    Joystick* Stick(AxisOption axes, int range) {
        // Made on the first call and shared by later ones, so two sticks in one test sit on the
        // same canvas.
        if (!canvas) {
            canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
        }
        GameObject* knob = GameObject::Create("Knob");
        knob->transform()->SetParent(canvas->transform(), false);
        // The knob stays inactive until its fields are filled in, so the stick comes to life with
        // its axes, range and names already set.
        knob->SetActive(false);
        auto* rect = knob->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        // Anchored positions are in canvas units, so the pixels are divided by the scale. At 1080
        // pixels across the scale is 0.5625, and 200 pixels become about 355.6 units.
        rect->SetAnchoredPosition(Vector2{200, 150} / Scale());
        auto* stick = knob->AddComponent<Joystick>();
        stick->axesToUse = axes;
        stick->MovementRange = range;
        stick->horizontalAxisName = "Turn";
        stick->verticalAxisName = "Drive";
        knob->SetActive(true);
        Step();
        return stick;
    }
    // Call it before Stick: the canvas scale and the stick's travel in pixels both follow from the
    // width.
    void SetScreenWidth(int width) { engine().GetSubsystem<PlatformServices>()->device().screen.width = width; }
    // Needs the canvas, so it may be called only once Stick has made one.
    float Scale() const { return canvas->GetComponent<Canvas>()->scaleFactor(); }
    static Vector2 KnobOnScreen(const Joystick* stick) { return stick->GetComponent<RectTransform>()->ScreenPivot(); }
    static PointerEventData At(Vector2 position) {
        PointerEventData event;
        event.position = position;
        return event;
    }

    GameObject* canvas = nullptr;
};

// MovementRange is a percentage of the screen width and movementRange the resulting travel in
// pixels: 10 percent of 1080 is 108.
TEST_F(JoystickTest, TwoAxisDragIsLimitedToACircleOfAShareOfTheScreenWidth) {
    SetScreenWidth(1080);
    Joystick* stick = Stick(AxisOption::Both, 10);
    EXPECT_EQ(stick->movementRange, 108);
    EXPECT_NEAR(Scale(), 1080.0f / 1920.0f, 1e-6f);
    const Vector2 start = KnobOnScreen(stick);
    EXPECT_NEAR(start.x, 200.0f, 1e-3f);
    EXPECT_NEAR(start.y, 150.0f, 1e-3f);
    stick->OnPointerDown(At(start));
    // The offset is cut to (500, 500) and then shortened to a length of 108, which leaves about
    // 76.4 pixels on each axis, or 0.7071 of the travel. Clamping the axes separately would read 1
    // on both.
    stick->OnDrag(At({200 + 500.7f, 150 + 500.2f}));
    EXPECT_NEAR(Vector2::Distance(KnobOnScreen(stick), start), 108.0f, 1e-3f);  // screen pixels, not canvas units
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Turn"), 0.7071f, 1e-3f);
    EXPECT_NEAR(CrossPlatformInput::GetAxis("Drive"), 0.7071f, 1e-3f);
    // Measured from the rest position and not from where the last drag left the knob. Rounding
    // down would give -11 for the second axis instead of -10.
    stick->OnDrag(At({200 + 54.9f, 150 - 10.9f}));  // whole pixels, cut toward zero
    EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Turn"), 54.0f / 108.0f);
    EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Drive"), -10.0f / 108.0f);
    EXPECT_NEAR(KnobOnScreen(stick).x, 254.0f, 1e-3f);
    EXPECT_NEAR(KnobOnScreen(stick).y, 140.0f, 1e-3f);
    // The release position is far from the knob on purpose: letting go returns to rest wherever
    // the pointer is.
    stick->OnPointerUp(At({0, 0}));
    EXPECT_NEAR(Vector2::Distance(KnobOnScreen(stick), start), 0.0f, 1e-3f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), 0.0f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), 0.0f);
}

// The travel is 100 pixels here, so a pull of 400 down stops at y = 50 and reads -1. The 700
// pixels sideways must not move the knob.
TEST_F(JoystickTest, OneAxisStickClampsItsAxisAndHasNoOther) {
    SetScreenWidth(1000);
    Joystick* stick = Stick(AxisOption::OnlyVertical, 10);
    EXPECT_FALSE(CrossPlatformInput::AxisExists("Turn"));
    stick->OnDrag(At({900, 150 - 400}));
    EXPECT_NEAR(KnobOnScreen(stick).x, 200.0f, 1e-3f);
    EXPECT_NEAR(KnobOnScreen(stick).y, 50.0f, 1e-3f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), -1.0f);
    stick->gameObject()->SetActive(false);  // disabled: its axis leaves the registry
    EXPECT_FALSE(CrossPlatformInput::AxisExists("Drive"));
}

// Both sticks ask for the name Turn, and the first one keeps it. The second has a travel of zero,
// so its drag of 60 pixels must not change the reading.
TEST_F(JoystickTest, ZeroTravelReadsAsCentredAndAStickNeverRemovesAnotherSticksAxis) {
    Joystick* first = Stick(AxisOption::OnlyHorizontal, 10);
    Joystick* second = Stick(AxisOption::OnlyHorizontal, 0);
    EXPECT_TRUE(log.Contains("already a virtual axis named Turn"));
    second->OnDrag(At({260, 150}));
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), 0.0f);  // no travel, no division by zero
    // Turning off the stick that came second must not take the first one's axis out of the
    // registry; the drag below shows it still works, with 64 of 128 pixels reading 0.5.
    second->gameObject()->SetActive(false);
    EXPECT_TRUE(CrossPlatformInput::AxisExists("Turn"));
    first->OnDrag(At({264, 150}));
    EXPECT_FLOAT_EQ(CrossPlatformInput::GetAxis("Turn"), 64.0f / 128.0f);  // 1280 px headless screen
}

}  // namespace
}  // namespace dozer_testing

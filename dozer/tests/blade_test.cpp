// Blade controls: the lift swings to its limit after one frame of stick, with sounds and
// shake; the analog rig's limits and keys; hinge friction; the plain speed cap.
#include "dozer/JointFriction.h"
#include "dozer/LimitSpeed.h"
#include "dozer/RotateControl.h"
#include "dozer/tests/DozerTestSupport.h"

namespace dozer_testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class BladeTest : public DozerTest {
protected:
    void SetUp() override {
        Ground();
        ASSERT_TRUE(SpawnDozer());
        blade = dozer->bladeControl;
        stick = CrossPlatformInput::RegisterVirtualAxis("PlowControl");
        Step(90, kFrame);  // the blade settles at its upper limit (the target starts up)
    }
    void Frame(float value) {
        stick->Update(value);
        Step(1, kFrame);
    }
    // The pivot's swing relative to its start pose, degrees (positive = lifted).
    float Swing() const {
        const Quaternion rel = blade->startRot.Inverse() * blade->transform()->localRotation();
        const Vector3 axisAngle = rel.EulerAngles();
        return Mathf::DeltaAngle(0.0f, axisAngle.x) + SimpleBladeControl::kStartRotateAmount;
    }
    SimpleBladeControl* blade = nullptr;
    std::shared_ptr<VirtualAxis> stick;
};

TEST_F(BladeTest, OneFrameOfStickSwingsTheBladeToItsLimitAtItsTransitionSpeed) {
    ASSERT_EQ(blade->currentRotateAmount, blade->rotationMax);
    EXPECT_NEAR(Swing(), blade->rotationMax, 1e-3f);
    Frame(0.8f);  // one frame down, then released
    EXPECT_TRUE(blade->bladeDown);
    const float perFrame = blade->transitionSpeed * float(kFrame);
    float last = Swing();
    int frames = 1;
    while (blade->currentRotateAmount > blade->rotationMin && frames < 1000) {
        Frame(0.0f);
        ++frames;
        const float now = Swing();
        if (blade->currentRotateAmount > blade->rotationMin) EXPECT_NEAR(last - now, perFrame, 1e-3f) << frames;
        last = now;
    }
    const float expectedFrames = (blade->rotationMax - blade->rotationMin) / perFrame;
    EXPECT_NEAR(float(frames), expectedFrames, 1.5f);
    EXPECT_NEAR(Swing(), blade->rotationMin, 1e-3f) << "the pose ends exactly at the limit";
    // The cylinders copy the pivot's rotation.
    EXPECT_TRUE(Quaternion::SameRotation(blade->liftCylinder->localRotation(), blade->transform()->localRotation()));
    EXPECT_TRUE(Quaternion::SameRotation(blade->rightCylinder->localRotation(), blade->transform()->localRotation()));
    Step(30, kFrame);
    EXPECT_NEAR(Swing(), blade->rotationMin, 1e-3f);  // stays there
    EXPECT_TRUE(blade->bladeDown);

    Frame(-0.5f);  // a negative push sets the target up
    EXPECT_FALSE(blade->bladeDown);
    EXPECT_GT(blade->currentRotateAmount, blade->rotationMin);
}

TEST_F(BladeTest, MoveSoundStartsOnATargetChangeAndStrainRisesOnlyAgainstALimit) {
    AudioSource* move = blade->m_source_bladeMove;
    AudioSource* stuck = blade->m_source_bladeStuck;
    ASSERT_TRUE(move && stuck && stuck->isPlaying() && stuck->loop);
    EXPECT_FALSE(move->isPlaying());
    Frame(-1.0f);  // pushing up against the upper limit: no target change
    EXPECT_FALSE(move->isPlaying());
    const float k = 10.0f * float(kFrame);
    EXPECT_NEAR(stuck->volume, 0.8f * k, 1e-5f);
    Frame(-1.0f);
    EXPECT_NEAR(stuck->volume, 0.8f * k * (1 - k) + 0.8f * k, 1e-5f);
    EXPECT_TRUE(dozer->vibrator->active);
    EXPECT_EQ(blade->currentRotateAmount, blade->rotationMax);

    Frame(1.0f);  // target changes to down: the movement sound starts
    EXPECT_TRUE(move->isPlaying());
    const float midVolume = stuck->volume;
    Frame(1.0f);  // swinging, inside the range: strain unchanged
    EXPECT_EQ(stuck->volume, midVolume);

    Frame(0.05f);  // inside the dead zone: nothing changes but the shaker stops and strain fades
    EXPECT_FALSE(dozer->vibrator->active);
    EXPECT_NEAR(stuck->volume, midVolume * (1 - k), 1e-5f);
    EXPECT_TRUE(blade->bladeDown);
}

TEST_F(BladeTest, RotateControlKeepsItsTwistInRangeAndKeysBeatTheStick) {
    GameObject* rig = GameObject::Create("Rig");
    auto* control = rig->AddComponent<RotateControl>();
    control->controlSpeed = 60.0f;
    control->twistMax = 10.0f;
    GameObject* indicator = GameObject::Create("Angle");
    control->angleUIObject = indicator;
    auto twist = CrossPlatformInput::RegisterVirtualAxis("PlowTwist");
    Step(1, kFrame);
    twist->Update(-1.0f);  // twists up at 1 degree per frame
    for (int i = 0; i < 30; ++i) {
        Step(1, kFrame);
        EXPECT_GE(control->currentTwistAmount, 0.0f);
        EXPECT_LE(control->currentTwistAmount, control->twistMax);
    }
    EXPECT_EQ(control->currentTwistAmount, control->twistMax);
    EXPECT_FALSE(indicator->activeSelf());  // shown only while the lift axis is off zero
    stick->Update(1.0f);
    input->InjectKey(KeyCode::Keypad2, true);  // keys win: down although the stick says up
    const float before = control->currentRotateAmount;
    Step(1, kFrame);
    EXPECT_TRUE(indicator->activeSelf());
    EXPECT_NEAR(control->currentRotateAmount, before - 1.0f, 1e-4f);
    control->Reset();
    EXPECT_EQ(control->currentTwistAmount, 5.0f);
    EXPECT_EQ(control->currentRotateAmount, 9.0f);
}

TEST_F(BladeTest, JointFrictionBrakesAHingeAndLimitSpeedCapsABody) {
    auto spinner = [&](float friction, float z) {
        GameObject* wheel = GameObject::Create("Spinner");
        wheel->transform()->SetPosition({20, 5, z});
        wheel->AddComponent<BoxCollider>();
        auto* rb = wheel->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0.0f);
        rb->SetMass(50.0f);  // the friction acts per degree per second: heavy enough to settle
        auto* hinge = wheel->AddComponent<HingeJoint>();
        hinge->SetAxis(Vector3::Right());
        wheel->AddComponent<JointFriction>()->Friction = friction;
        rb->SetAngularVelocity({3, 0, 0});
        return rb;
    };
    Rigidbody* free = spinner(0.0f, 0.0f);
    Rigidbody* braked = spinner(0.4f, 5.0f);
    StepPhysics(25);
    EXPECT_NEAR(free->angularVelocity().x, 3.0f, 0.05f);
    EXPECT_LT(braked->angularVelocity().x, 2.0f);
    EXPECT_GE(braked->angularVelocity().x, 0.0f);  // friction slows, never reverses

    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({-20, 5, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    ball->AddComponent<LimitSpeed>()->m_Topspeed = 2.0f;
    StepPhysics(1);
    rb->SetVelocity({6, 0, 8});
    StepPhysics(1);
    EXPECT_NEAR(rb->velocity().Magnitude(), 2.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().Normalized().x, 0.6f, 1e-4f);
}

}  // namespace
}  // namespace dozer_testing

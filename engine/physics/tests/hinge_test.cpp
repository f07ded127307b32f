#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class HingeTest : public PhysicsTest {
protected:
    // A 2 m door hinged to the world along its left edge, about the vertical axis.
    HingeJoint* Door() {
        door = DynamicBox("Door", {1, 2, 0}, {2, 2, 0.1f}, 10.0f);
        door->SetUseGravity(false);
        auto* hinge = door->gameObject()->AddComponent<HingeJoint>();
        hinge->SetAxis(Vector3::Up());
        hinge->SetAnchor({-1, 0, 0});
        return hinge;
    }
    Rigidbody* door = nullptr;
};

TEST_F(HingeTest, MotorTurnsTheDoorTheWayAngleAxisDoesAndReportsDegrees) {
    HingeJoint* hinge = Door();
    hinge->SetUseMotor(true);
    hinge->SetMotor({90.0f, 500.0f, false});
    StepPhysicsSeconds(0.5);
    EXPECT_NEAR(hinge->velocity(), 90.0f, 2.0f);
    // The hinge's speed and the body's spin about the same axis agree in sign and size.
    EXPECT_NEAR(Vector3::Dot(door->angularVelocity(), Vector3::Up()) * Mathf::Rad2Deg, hinge->velocity(), 2.0f);
    const float angle = hinge->angle();
    EXPECT_GT(angle, 30.0f);
    // The door turned about its anchor by +angle, as Quaternion::AngleAxis(angle, Up) would.
    const Vector3 expectedCentre = Vector3(0, 2, 0) + Quaternion::AngleAxis(angle, Vector3::Up()) * Vector3(1, 0, 0);
    EXPECT_LT(Vector3::Distance(door->transform()->position(), expectedCentre), 0.02f);
    EXPECT_LT(Quaternion::Angle(door->transform()->rotation(), Quaternion::AngleAxis(angle, Vector3::Up())), 1.0f);
}

TEST_F(HingeTest, LimitsStopTheDoorAtEitherEnd) {
    HingeJoint* hinge = Door();
    hinge->SetUseLimits(true);
    hinge->SetLimits({-20.0f, 45.0f, 0.0f});
    door->AddTorque({0, 40, 0});
    for (int i = 0; i < 100; ++i) {
        door->AddTorque({0, 40, 0});
        StepPhysics();
    }
    EXPECT_NEAR(hinge->angle(), 45.0f, 2.0f);
    EXPECT_NEAR(hinge->velocity(), 0.0f, 5.0f);
    for (int i = 0; i < 150; ++i) {
        door->AddTorque({0, -40, 0});
        StepPhysics();
    }
    EXPECT_NEAR(hinge->angle(), -20.0f, 2.0f);
}

TEST_F(HingeTest, ConnectedBodyHingeKeepsTheAnchorTogether) {
    Rigidbody* frame = DynamicBox("Frame", {0, 2, 0}, {0.2f, 2, 0.2f}, 50.0f);
    frame->SetUseGravity(false);
    HingeJoint* hinge = Door();
    hinge->SetConnectedBody(frame);
    hinge->SetUseSpring(true);
    hinge->SetSpring({200.0f, 20.0f, 30.0f});
    StepPhysicsSeconds(3.0);
    EXPECT_NEAR(hinge->angle(), 30.0f, 3.0f);
    // The anchor stays where the two bodies meet.
    const Vector3 anchorOnDoor = door->transform()->TransformPoint({-1, 0, 0});
    EXPECT_LT(Vector3::Distance(anchorOnDoor, frame->transform()->position()), 0.05f);
}

}  // namespace
}  // namespace engine::testing

/*
 * Checks how bodies move under gravity, forces, constraints and kinematic pushing, and how their
 * colliders and centre of mass follow the objects. Tests set up a body, advance fixed steps of
 * 0.02 s, then read the result back from the body or its transform. Steps before the action let a
 * body come to rest or write its pose once, so that what is measured afterwards comes from the
 * action alone.
 */
#include <cmath>

#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, BoxFallsAndComesToRestOnTheFloorThenSleeps) {
    Floor();
    Rigidbody* body = DynamicBox("Crate", {0, 3, 0});
    StepPhysicsSeconds(0.5);
    // Free fall: y = 3 - g t^2 / 2 (Bullet's semi-implicit Euler lands a step ahead).
    EXPECT_NEAR(body->transform()->position().y, 3.0f - 0.5f * 9.81f * 0.25f, 0.12f);
    // Half a second of gravity gives about 4.9 m/s; the looser bound leaves room for damping.
    EXPECT_LT(body->velocity().y, -4.0f);

    StepPhysicsSeconds(4.0);
    const Vector3 rest = body->transform()->position();
    // The unit crate rests with its centre half a metre above the floor's top at y 0.
    EXPECT_NEAR(rest.y, 0.5f, 0.02f);
    EXPECT_NEAR(rest.x, 0.0f, 0.01f);
    EXPECT_NEAR(rest.z, 0.0f, 0.01f);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_LT(Quaternion::Angle(body->transform()->rotation(), Quaternion::Identity()), 1.0f);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsAndWakesTheBody) {
    Floor();
    Rigidbody* body = DynamicBox("Crate", {0, 0.5f, 0});
    StepPhysicsSeconds(3.0);
    // The test means nothing unless the body really sleeps first, hence the assertion.
    ASSERT_TRUE(body->IsSleeping());
    body->transform()->SetPosition({5, 2, 0});
    StepPhysics();
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_NEAR(body->transform()->position().x, 5.0f, 1e-3f);
    // The new place is in mid-air, so one step lowers the body only if the move woke it. The x
    // check shows that the step kept the new pose instead of writing the old one back.
    EXPECT_LT(body->transform()->position().y, 2.0f);
}

// One row for each force mode, with the speed along x that it must produce.
struct ForceCase {
    ForceMode mode;
    float amount;
    float expectedSpeed;  // after one 0.02 s step, mass 2, no gravity
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByModeAndMass) {
    Rigidbody* body = DynamicBox("Puck", {0, 10, 0}, Vector3::One(), 2.0f);
    body->SetUseGravity(false);
    StepPhysics();
    body->AddForce({GetParam().amount, 0, 0}, GetParam().mode);
    StepPhysics();
    EXPECT_NEAR(body->velocity().x, GetParam().expectedSpeed, 1e-4f);
}

// The amount stays 10, so only the mode differs. Force and Impulse divide by the mass of 2, Force
// and Acceleration multiply by the 0.02 s step: 0.1, 0.2, 5 and 10 m/s.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 10.0f, 10.0f / 2.0f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 10.0f, 10.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 10.0f, 10.0f / 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f, 10.0f}));

TEST_F(RigidbodyTest, ForceAtAnOffsetPointSpinsAndPointVelocityFollows) {
    Rigidbody* body = DynamicBox("Wheel", {0, 10, 0});
    body->SetUseGravity(false);
    body->SetAngularDrag(0.0f);
    StepPhysics();
    // The push along z acts 1 m out along x, so it gives both linear speed and a spin about the
    // vertical axis. An impulse changes the velocities at once, which is why they are read without
    // a step.
    body->AddForceAtPosition({0, 0, 1}, body->worldCenterOfMass() + Vector3(1, 0, 0), ForceMode::Impulse);
    EXPECT_GT(body->angularVelocity().Magnitude(), 0.1f);
    const Vector3 w = body->angularVelocity();
    // A point of a rigid body moves at v + w x r, where r is its offset from the centre of mass.
    const Vector3 expected = body->velocity() + Vector3::Cross(w, Vector3(0, 1, 0));
    EXPECT_EQ(body->GetPointVelocity(body->worldCenterOfMass() + Vector3(0, 1, 0)), expected);
}

TEST_F(RigidbodyTest, ChildCollidersFormOneBodyWithComputedCentreOfMass) {
    GameObject* root = GameObject::Create("Cart");
    root->transform()->SetPosition({0, 5, 0});
    auto* body = root->AddComponent<Rigidbody>();
    Box("Left", {-1, 5, 0}, Vector3::One(), root->transform());
    Box("Right", {1, 5, 0}, Vector3::One(), root->transform());
    Box("Heavy", {1, 5, 0}, {1, 1, 1}, root->transform());
    StepPhysics();
    // Two unit boxes at x = +1 and one at -1: the centre of mass sits at +1/3.
    EXPECT_NEAR(body->centerOfMass().x, 1.0f / 3.0f, 1e-4f);
    // An explicit centre replaces the computed one, and the step that follows must not compute it
    // again from the boxes.
    body->SetCenterOfMass({0, -0.5f, 0});
    StepPhysics();
    EXPECT_EQ(body->centerOfMass(), Vector3(0, -0.5f, 0));
    // Gravity is on and the body is falling, so the comparison uses its current height, not the
    // starting 5.
    EXPECT_NEAR(body->worldCenterOfMass().y, body->transform()->position().y - 0.5f, 1e-4f);
}

TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
    Rigidbody* body = DynamicBox("Slider", {0, 5, 0});
    // Gravity pulls on the frozen Y and the torque on the frozen rotation; only X is left free,
    // where 1 m/s for 0.5 s gives 0.5 m.
    body->SetConstraints(FreezePositionY | FreezeRotation);
    body->SetVelocity({1, 0, 0});
    body->AddTorque({0, 0, 50}, ForceMode::Impulse);
    StepPhysicsSeconds(0.5);
    EXPECT_NEAR(body->transform()->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(body->transform()->position().x, 0.5f, 0.03f);
    EXPECT_LT(Quaternion::Angle(body->transform()->rotation(), Quaternion::Identity()), 0.01f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsMovePositionAndPushesDynamicOnes) {
    Floor();
    GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    auto* kinematic = pusher->AddComponent<Rigidbody>();
    kinematic->SetIsKinematic(true);
    Rigidbody* crate = DynamicBox("Crate", {0, 0.5f, 0});
    StepPhysicsSeconds(0.5);
    for (int i = 0; i < 100; ++i) {
        // Each target builds on the position reached in the last step, so 100 moves of 0.04 m take
        // the pusher from -3 to 1 only if no step falls short.
        kinematic->MovePosition(kinematic->position() + Vector3(0.04f, 0, 0));
        StepPhysics();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-3f);
    // The pusher's front ends at 1.5, which puts the crate's centre near 2; 1.7 allows for some
    // overlap.
    EXPECT_GT(crate->transform()->position().x, 1.7f);  // pushed ahead of the pusher
    EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-4f);
}

// A blade on a moving body: its colliders hang below a pivot that has none. Each time the pivot
// swings, after the body has moved in a step, the solid face and the trigger follow it.
TEST_F(RigidbodyTest, CollidersBelowASwungPivotFollowEverySwing) {
    Rigidbody* body = DynamicBox("Cart", {0, 0.5f, 0});
    body->SetUseGravity(false);
    GameObject* pivot = GameObject::Create("Pivot");
    pivot->transform()->SetParent(body->transform(), false);
    pivot->transform()->SetLocalPosition({0, 0, 1});
    GameObject* face = Box("Face", Vector3::Zero(), {1, 0.2f, 0.2f}, pivot->transform());
    face->transform()->SetLocalPosition({0, 0, 1});
    GameObject* volume = Box("Volume", Vector3::Zero(), {1, 0.2f, 0.2f}, pivot->transform());
    volume->transform()->SetLocalPosition({0, 0, 1.5f});
    volume->GetComponent<BoxCollider>()->SetIsTrigger(true);
    body->SetVelocity({0.5f, 0, 0});  // moving sideways: its pose is written back in every step
    // The body has to have moved and written its pose back before the first swing, or the case
    // described above is not reached.
    StepPhysics(3);
    for (float angle : {10.0f, 20.0f, 30.0f}) {
        // Only the pivot turns; the local transforms of face and volume stay as they are, so the
        // change has to be noticed through their parent.
        pivot->transform()->SetLocalRotation(Quaternion::Euler(angle, 0, 0));
        StepPhysics();
        for (GameObject* part : {face, volume}) {
            const Bounds b = part->GetComponent<BoxCollider>()->bounds();
            // Both boxes are centred on their objects, so bounds and transform must share a
            // centre. At 30 degrees the face, 1 m from the pivot, is 0.5 m off its first height,
            // far beyond the tolerance.
            EXPECT_NEAR(b.center.y, part->transform()->position().y, 1e-3f) << part->name() << " at " << angle;
            EXPECT_NEAR(b.center.z, part->transform()->position().z, 1e-3f) << part->name() << " at " << angle;
        }
    }
}

}  // namespace
}  // namespace engine::testing

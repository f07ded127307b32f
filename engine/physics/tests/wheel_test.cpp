/*
 * Steps a small cart through the physics scene and checks how its wheels carry, drive, brake and
 * hold it. Each cart test lays its ground, calls BuildCart, sets torques and steps time before it
 * measures. BuildCart fills the pointers that SetAll and Speed use, so it has to come before them.
 * Forward is +z, and tolerances are in metres, degrees and newtons. The friction curve is checked
 * by itself, without a scene.
 */
#include <cfloat>
#include <cmath>

#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

// A four-wheel test cart: a 400 kg box body held 0.5 m off the ground by its wheels.
class WheelTest : public PhysicsTest {
protected:
    // From the ground up: wheel radius 0.35, then 0.15 of the 0.3 m suspension travel, then the
    // 0.2 by which the wheels are mounted below the body centre, 0.7 in all.
    static constexpr float kRestHeight = 0.7f;  // body centre above level ground at rest

    void BuildCart(const Vector3& position, const Quaternion& rotation = Quaternion::Identity()) {
        cart = GameObject::Create("Cart");
        cart->transform()->SetPositionAndRotation(position, rotation);
        body = cart->AddComponent<Rigidbody>();
        body->SetMass(400.0f);
        // The hull is created without the cart's rotation, so its local pose is reset afterwards
        // to line it up with a cart that starts tilted.
        GameObject* hull = Box("Hull", position, {2.0f, 0.4f, 3.0f}, cart->transform());
        hull->transform()->SetLocalPosition(Vector3::Zero());
        hull->transform()->SetLocalRotation(Quaternion::Identity());
        // The order matters to the tests: indices 0 and 1 are the front wheels, 2 and 3 the rear
        // ones.
        const Vector3 corners[4] = {
            {0.9f, -0.2f, 1.2f}, {-0.9f, -0.2f, 1.2f}, {0.9f, -0.2f, -1.2f}, {-0.9f, -0.2f, -1.2f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel " + std::to_string(i));
            w->transform()->SetParent(cart->transform(), false);
            w->transform()->SetLocalPosition(corners[i]);
            auto* wheel = w->AddComponent<WheelCollider>();
            wheel->radius = 0.35f;
            wheel->suspensionDistance = 0.3f;
            wheel->suspensionSpring = {20000.0f, 2000.0f, 0.5f};
            wheel->mass = 20.0f;
            wheels[i] = wheel;
        }
    }
    // Torques are per wheel, so a motor value of 150 gives the cart 600 N m. They stay set until
    // the next call.
    void SetAll(float motor, float brake) {
        for (auto* w : wheels) {
            w->motorTorque = motor;
            w->brakeTorque = brake;
        }
    }
    float Speed() const { return body->velocity().Magnitude(); }

    GameObject* cart = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(WheelTest, CartRestsOnItsWheelsWithoutDriftOrJitter) {
    Floor();
    BuildCart({0, 1.0f, 0});
    body->SetSleepThreshold(0.0f);  // held by the wheels, not by falling asleep
    SetAll(0, FLT_MAX);             // a track without input: the drive model's full brake
    StepPhysicsSeconds(3.0);
    const Vector3 settled = cart->transform()->position();
    EXPECT_NEAR(settled.y, kRestHeight, 0.02f);
    for (auto* w : wheels) {
        ASSERT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject()->name(), "Floor");
        // 400 kg x 9.81 / 4 is 981 N per wheel; the tolerance is about 4% of that.
        EXPECT_NEAR(hit.force, 400.0f * 9.81f / 4.0f, 40.0f);  // each wheel carries a quarter
        EXPECT_NEAR(hit.forwardSlip, 0.0f, 1e-3f);
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.35f, 0.02f);  // the wheel sits on the ground
    }
    // The largest single step is tracked because a trembling cart could end where it began and
    // pass the drift check alone.
    float maxStep = 0.0f;
    Vector3 last = settled;
    for (int i = 0; i < 250; ++i) {
        StepPhysics();
        const Vector3 now = cart->transform()->position();
        maxStep = std::max(maxStep, Vector3::Distance(now, last));
        last = now;
    }
    EXPECT_LT(Vector3::Distance(last, settled), 1e-3f);
    EXPECT_LT(maxStep, 1e-4f);
}

TEST_F(WheelTest, MotorTorqueDrivesForwardAndBrakeTorqueStops) {
    Floor({200, 1, 200});
    BuildCart({0, kRestHeight, 0});
    SetAll(0, FLT_MAX);
    StepPhysicsSeconds(1.0);
    SetAll(150.0f, 0.0f);
    StepPhysicsSeconds(3.0);
    const Vector3 p = cart->transform()->position();
    // 4 x 150 N m / 0.35 m = 1714 N on 480 kg (with the wheels' own inertia): about 3.4 m/s^2.
    EXPECT_GT(p.z, 8.0f);
    // From rest, 3.4 m/s^2 for 3 s covers 0.5 x 3.4 x 9, about 15 m; the limits leave room for
    // slip and losses on both sides.
    EXPECT_LT(p.z, 20.0f);
    EXPECT_NEAR(p.x, 0.0f, 0.05f);
    EXPECT_GT(body->velocity().z, 5.0f);
    // Rolling at the 5 m/s required above means 5 / 0.35 = 14.3 rad/s, about 136 rpm, so 100
    // catches a wheel whose spin does not follow the ground.
    EXPECT_GT(wheels[0]->rpm(), 100.0f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardDir.z, 0.99f);
    EXPECT_GT(hit.sidewaysDir.x, 0.99f);
    EXPECT_LT(std::abs(cart->transform()->eulerAngles().y - 0.0f), 0.5f);

    SetAll(0.0f, 2000.0f);
    StepPhysicsSeconds(3.0);
    EXPECT_LT(Speed(), 0.02f);
    const Vector3 stopped = cart->transform()->position();
    // Being slow once is not enough: under the same finite brake the cart must also not creep over
    // two more seconds.
    StepPhysicsSeconds(2.0);
    EXPECT_LT(Vector3::Distance(cart->transform()->position(), stopped), 2e-3f);
    EXPECT_NEAR(wheels[0]->rpm(), 0.0f, 1e-3f);
}

TEST_F(WheelTest, FullBrakeHoldsOnAFifteenDegreeSlope) {
    const Quaternion slope = Quaternion::AngleAxis(-15.0f, Vector3::Right());  // rises towards +z
    GameObject* ramp = Box("Ramp", Vector3::Zero(), {20, 1, 40});
    ramp->transform()->SetRotation(slope);
    // The ramp is 1 thick, so moving its centre half a unit down along its own normal puts the top
    // surface through the origin. Cart positions can then be written as slope * (0, height, 0).
    ramp->transform()->SetPosition(slope * Vector3(0, -0.5f, 0));
    BuildCart(slope * Vector3(0, kRestHeight + 0.05f, 0), slope);
    body->SetSleepThreshold(0.0f);
    SetAll(0, FLT_MAX);
    StepPhysicsSeconds(2.0);
    const Vector3 settled = cart->transform()->position();
    StepPhysicsSeconds(5.0);
    EXPECT_LT(Vector3::Distance(cart->transform()->position(), settled), 5e-3f);
    EXPECT_LT(Vector3::Distance(settled, slope * Vector3(0, kRestHeight, 0)), 0.05f);
    EXPECT_LT(Quaternion::Angle(cart->transform()->rotation(), slope), 1.0f);

    // Released, it rolls down the slope.
    SetAll(0, 0);
    // Gravity along a 15 degree slope is 9.81 x sin 15 = 2.5 m/s^2, or about 5 m in 2 s from rest.
    // Asking for 2 m leaves room for the wheels' inertia while still catching a brake that stays
    // on.
    StepPhysicsSeconds(2.0);
    EXPECT_LT(cart->transform()->position().z, settled.z - 2.0f);
}

TEST_F(WheelTest, WheelBridgesAGapNarrowerThanItsDiameter) {
    // Two slabs with a 0.5 m trench between them, right under the front axle (z = 1.2).
    Box("Near", {0, -0.5f, 1.2f - 0.25f - 10.0f}, {20, 1, 20});
    // The slabs' facing edges lie at z = 0.95 and z = 1.45. A single ray down from the axle at 1.2
    // would drop between them, while a wheel 0.7 m across has to catch on both.
    Box("Far", {0, -0.5f, 1.2f + 0.25f + 10.0f}, {20, 1, 20});
    BuildCart({0, kRestHeight + 0.05f, 0});
    SetAll(0, FLT_MAX);
    StepPhysicsSeconds(3.0);
    // The front wheels rest on the trench's edges: their centres sink by r - sqrt(r^2 - 0.25^2).
    const float sink = 0.35f - std::sqrt(0.35f * 0.35f - 0.25f * 0.25f);
    // The sink is 0.35 - sqrt(0.1225 - 0.0625), about 0.105, so the front centres belong near y =
    // 0.245, well apart from the 0.35 of flat ground.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(wheels[i]->isGrounded());
        Vector3 p;
        Quaternion q;
        wheels[i]->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.35f - sink, 0.03f);
    }
    // Even if the body followed the front wheels fully, it would pitch 0.105 over the 2.4 m
    // between axles, about 2.5 degrees, and its centre would drop about 0.05.
    EXPECT_GT(cart->transform()->position().y, kRestHeight - 0.1f);
    EXPECT_LT(Quaternion::Angle(cart->transform()->rotation(), Quaternion::Identity()), 3.0f);
}

TEST_F(WheelTest, WeightSharesFollowTheCentreOfMassSoTheBodyStaysLevel) {
    Floor();
    BuildCart({0, kRestHeight, 0});
    body->SetCenterOfMass({0, -0.1f, 0.6f});  // halfway to the front axle
    SetAll(0, FLT_MAX);
    StepPhysicsSeconds(3.0);
    float total = 0.0f;
    for (auto* w : wheels) total += w->sprungMass();
    // The shares add up to the body's mass alone; the wheels' own 20 kg each are not part of them.
    EXPECT_NEAR(total, 400.0f, 1e-2f);
    // With axles at z = 1.2 and -1.2 and the centre of mass at 0.6, the front carries (0.6 + 1.2)
    // / 2.4 = 3/4 of 400 kg: 300 kg, or 150 per wheel. The rear pair shares the other 100.
    EXPECT_NEAR(wheels[0]->sprungMass(), 150.0f, 1.0f);  // front: 3/4 of the weight over two wheels
    EXPECT_NEAR(wheels[2]->sprungMass(), 50.0f, 1.0f);
    // The front bears three times the rear's load, so springs that took no account of the shares
    // would let the nose dip.
    EXPECT_LT(Quaternion::Angle(cart->transform()->rotation(), Quaternion::Identity()), 0.5f);
}

struct CurveCase {
    float slip, expected;
};

TEST(WheelFrictionCurveTest, RisesToTheExtremumThenFallsToTheAsymptote) {
    const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    // Slip 0.2 is halfway to the peak and gives half its value; 0.6 is halfway between peak and
    // asymptote and gives 0.75, the mean of 1.0 and 0.5. Beyond 0.8 the value stays at 0.5.
    // Negative slip gives a positive result, so the curve yields a magnitude and carries no
    // direction.
    const CurveCase cases[] = {{0.0f, 0.0f}, {0.2f, 0.5f}, {0.4f, 1.0f}, {0.6f, 0.75f},
                               {0.8f, 0.5f}, {2.0f, 0.5f}, {-0.2f, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.slip), c.expected, 1e-6f) << c.slip;
}

}  // namespace
}  // namespace engine::testing

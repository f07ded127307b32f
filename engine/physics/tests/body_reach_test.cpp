// Where bodies can reach: the box around a body's colliders, its attached triggers and its
// wheels' travel, in the world's body order, and both places of a body moved by its transform.
#include "engine/physics/BodyReach.h"
#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class BodyReachTest : public PhysicsTest {};

void ExpectBox(const Bounds& box, const Vector3& min, const Vector3& max) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box.Min()[axis], min[axis], 0.05f) << "axis " << axis;
        EXPECT_NEAR(box.Max()[axis], max[axis], 0.05f) << "axis " << axis;
    }
}

TEST_F(BodyReachTest, CoversCollidersTriggersAndWheelsOfEachBody) {
    Floor();
    Box("Static", {20, 5, 0}, Vector3::One());  // no body: not listed
    Rigidbody* cart = DynamicBox("Cart", {0, 3, 0}, {2, 1, 4});
    cart->SetIsKinematic(true);
    GameObject* blade = Box("Blade", {0, 3, 3}, {3, 1, 1}, cart->transform());
    blade->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* wheelObject = GameObject::Create("Wheel");
    wheelObject->transform()->SetParent(cart->transform(), false);
    wheelObject->transform()->SetLocalPosition({-1.5f, -0.5f, 0});
    auto* wheel = wheelObject->AddComponent<WheelCollider>();
    wheel->radius = 0.4f;
    wheel->suspensionDistance = 0.3f;
    Rigidbody* ball = DynamicBox("Ball", {6, 8, 0}, Vector3::One());
    ball->SetVelocity({0, -2, 0});
    StepPhysics();

    std::vector<BodyReach> reach;
    GatherBodyReach(reach);
    ASSERT_EQ(reach.size(), 2u);
    // The cart's box (x -1..1, y 2.5..3.5, z -2..2), its blade (x -1.5..1.5, z to 3.5), the wheel at
    // (-1.5, 2.5, 0) with 0.7 m of reach every way.
    ExpectBox(reach[0].bounds, {-2.2f, 1.8f, -2.0f}, {1.5f, 3.5f, 3.5f});
    EXPECT_LT(reach[1].velocity.y, -1.0f);
    EXPECT_GT(reach[1].bounds.Max().x, 6.4f);

    // Placed by its transform before the next step: the old and the new place.
    ball->transform()->SetPosition({6, 8, 10});
    GatherBodyReach(reach);
    ASSERT_EQ(reach.size(), 3u);
    EXPECT_LT(reach[1].bounds.Max().z, 1.0f);
    EXPECT_GT(reach[2].bounds.Min().z, 9.0f);
    EXPECT_LT(reach[2].bounds.Min().z, 9.6f);
    StepPhysics();
    GatherBodyReach(reach);
    ASSERT_EQ(reach.size(), 2u) << "after the step only the new place";
    EXPECT_GT(reach[1].bounds.Min().z, 9.0f);
}

}  // namespace
}  // namespace engine::testing

/*
 * Checks ray, sphere-overlap and closest-point queries against static boxes, a trigger, colliders
 * below a body, a triangle mesh and a height field. Each test builds its own objects, asks the
 * world, and compares the answer with hand-computed geometry. The one step here follows Destroy;
 * elsewhere a query comes straight after a creation, move or resize, so it must see that change
 * without a step.
 */
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class QueriesTest : public PhysicsTest {};

TEST_F(QueriesTest, RaycastHitsTheOriginalColliderOfAGroupedStaticBox) {
    // A field of static boxes: grouped internally, still named one by one.
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z)
            Box("Voxel " + std::to_string(x) + "," + std::to_string(z), {float(x), 0, float(z)}, Vector3::One());
    // Voxel 3,4 spans x 2.5 to 3.5 and z 3.5 to 4.5, so the ray meets its top at y 0.5 after 5 -
    // 0.5 = 4.5 m. The off-centre start shows that the point is the ray's own, not the box centre.
    auto hit = Physics::Raycast({3.2f, 5, 4.1f}, Vector3::Down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject()->name(), "Voxel 3,4");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit->point, Vector3(3.2f, 0.5f, 4.1f));
    EXPECT_GT(hit->normal.y, 0.99f);
    EXPECT_EQ(hit->rigidbody, nullptr);

    // Removing a voxel: the ray now hits nothing there, and its neighbours keep their names.
    Destroy(GameObject::Find("Voxel 3,4"));
    Step();
    // The next voxel along z ends at 3.5 and the next along x starts at 3.5, so a ray at (3.2,
    // 4.1) passes through the hole.
    EXPECT_FALSE(Physics::Raycast({3.2f, 5, 4.1f}, Vector3::Down()));
    EXPECT_EQ(Physics::Raycast({7, 5, 7}, Vector3::Down())->collider->gameObject()->name(), "Voxel 7,7");
    EXPECT_EQ(Physics::Raycast({0, 5, 0}, Vector3::Down())->collider->gameObject()->name(), "Voxel 0,0");
}

TEST_F(QueriesTest, RaycastRespectsDistanceLayerMaskAndTriggers) {
    GameObject* near = Box("Near", {0, 0, 2}, Vector3::One());
    near->SetLayer(4);
    Box("Far", {0, 0, 6}, Vector3::One());
    GameObject* zone = Box("Zone", {0, 0, 4}, Vector3::One());
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);

    // Near, Zone and Far have their front faces at z 1.5, 3.5 and 5.5 on one ray, so the name that
    // comes back tells which filter took effect.
    struct Case {
        float maxDistance;
        // Bit n selects layer n: ~(1 << 4) leaves out Near alone, and 1 << 7 selects a layer that
        // none of the boxes is on.
        int mask;
        // With Near masked out, UseGlobal still stops at the trigger Zone, while Ignore passes
        // through it to Far.
        QueryTriggerInteraction triggers;
        const char* expected;  // null: a miss
    };
    const Case cases[] = {
        {100, kAllLayers, QueryTriggerInteraction::UseGlobal, "Near"},
        {1.0f, kAllLayers, QueryTriggerInteraction::UseGlobal, nullptr},  // stops short
        {100, ~(1 << 4), QueryTriggerInteraction::UseGlobal, "Zone"},
        {100, ~(1 << 4), QueryTriggerInteraction::Ignore, "Far"},
        {100, 1 << 4, QueryTriggerInteraction::UseGlobal, "Near"},
        {100, 1 << 7, QueryTriggerInteraction::UseGlobal, nullptr},
    };
    for (const Case& c : cases) {
        auto hit = Physics::Raycast({0, 0, 0}, Vector3::Forward(), c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.maxDistance << " " << c.mask;
        } else {
            ASSERT_TRUE(hit) << c.expected;
            EXPECT_EQ(hit->collider->gameObject()->name(), c.expected);
        }
    }
    // Far was created before Zone, so this order shows results sorted by distance, not by
    // creation. The trigger is included by default.
    const auto all = Physics::RaycastAll({0, 0, 0}, Vector3::Forward());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject()->name(), "Near");
    EXPECT_EQ(all[1].collider->gameObject()->name(), "Zone");
    EXPECT_EQ(all[2].collider->gameObject()->name(), "Far");
}

TEST_F(QueriesTest, RaycastReportsTheRigidbodyAndTheHitChildCollider) {
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->SetPosition({0, 5, 0});
    Rigidbody* body = cart->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    Box("Front", {0, 5, 1}, Vector3::One(), cart->transform());
    Box("Back", {0, 5, -1}, Vector3::One(), cart->transform());
    // Back covers z -1.5 to -0.5 and Front 0.5 to 1.5, so only Back lies under the ray. The hit
    // names the child's collider but the parent's body.
    auto hit = Physics::Raycast({0, 10, -1}, Vector3::Down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject()->name(), "Back");
    EXPECT_EQ(hit->rigidbody, body);
}

TEST_F(QueriesTest, OverlapSphereBoundsAndClosestPoint) {
    Box("A", {0, 0, 0}, Vector3::One());
    Box("B", {3, 0, 0}, Vector3::One());
    auto* sphere = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    sphere->transform()->SetPosition({0, 3, 0});
    // This sphere reaches from x 0.4 to 1.4: into A, which ends at 0.5, but short of B, which
    // starts at 2.5. The next one spans 0.3 to 2.7 and touches both, with the ball still out of
    // reach at y 3.
    auto found = Physics::OverlapSphere({0.9f, 0, 0}, 0.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject()->name(), "A");
    EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 0}, 1.2f).size(), 2u);

    Collider* a = GameObject::Find("A")->GetComponent<Collider>();
    const Bounds bounds = a->bounds();
    EXPECT_NEAR(bounds.Min().x, -0.5f, 1e-3f);
    EXPECT_NEAR(bounds.Max().y, 0.5f, 1e-3f);
    // A point outside is clamped axis by axis: x 2 becomes 0.5, while y 0.2 is already within the
    // box and stays.
    EXPECT_EQ(a->ClosestPoint({2, 0.2f, 0}), Vector3(0.5f, 0.2f, 0));
    EXPECT_EQ(a->ClosestPointOnBounds({0, -3, 0}).y, -0.5f);
    EXPECT_EQ(sphere->ClosestPoint({0, 10, 0}), Vector3(0, 3.5f, 0));
}

TEST_F(QueriesTest, ResizingAColliderRebuildsItsShape) {
    auto* box = Box("Growing", {0, 0, 0}, Vector3::One())->GetComponent<BoxCollider>();
    // The unit box ends at z 0.5, so z 1.5 misses. Size 4 carries it to z 2, and the centre at y 2
    // then puts the top at 2.5.
    EXPECT_FALSE(Physics::Raycast({0, 5, 1.5f}, Vector3::Down()));
    box->SetSize({4, 1, 4});
    EXPECT_TRUE(Physics::Raycast({0, 5, 1.5f}, Vector3::Down()));
    box->SetCenter({0, 2, 0});
    EXPECT_NEAR(Physics::Raycast({0, 5, 1.5f}, Vector3::Down())->point.y, 2.5f, 1e-3f);
}

TEST_F(QueriesTest, MeshAndTerrainCollidersAreHit) {
    auto* mesh = GameObject::Create("Ramp")->AddComponent<MeshCollider>();
    mesh->SetMesh({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {4, 2, 4}}, {0, 2, 1, 1, 2, 3});
    // At (3, 3) the ray is past the diagonal x + z = 4, so it is the second, sloping triangle that
    // gets hit.
    auto hit = Physics::Raycast({3, 5, 3}, Vector3::Down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, mesh);

    GameObject* land = GameObject::Create("Land");
    land->transform()->SetPosition({10, 0, 0});
    auto* terrain = land->AddComponent<TerrainCollider>();
    terrain->SetSize({10, 4, 10});
    // A ramp along X: height fraction x / 10 at each column.
    std::vector<float> heights;
    // Samples are stored row by row, x running fastest; swapping the loops would turn the ramp
    // along Z.
    for (int z = 0; z < 11; ++z)
        for (int x = 0; x < 11; ++x) heights.push_back(float(x) / 10.0f);
    terrain->SetHeights(11, 11, heights);
    // World x 15 is 5 m into the terrain, whose object stands at x 10: fraction 0.5 of height 4
    // gives 2.
    auto ground = Physics::Raycast({15, 10, 5}, Vector3::Down());
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->collider, terrain);
    EXPECT_NEAR(ground->point.y, 2.0f, 1e-3f);
    // SampleHeight gets 5, not 15: its arguments are measured from the terrain's own origin.
    EXPECT_NEAR(terrain->SampleHeight(5, 5), 2.0f, 1e-4f);
}

}  // namespace
}  // namespace engine::testing

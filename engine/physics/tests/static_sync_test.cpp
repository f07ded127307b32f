// Static colliders follow the changes of their transforms and layers: a move of the object
// or of any parent (grouped boxes move with their parent as one group), a rescale, a
// re-parenting, a change made while disabled, and a layer change.
#include <functional>

#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class StaticSyncTest : public PhysicsTest {
protected:
    enum class Kind { GroupedBox, Sphere };

    // A static collider of half-size 0.5 under a grandparent and a parent, all at `at`.
    struct Rig {
        GameObject* grandparent;
        GameObject* parent;
        GameObject* object;
        Collider* collider;
    };
    Rig Make(Kind kind, const Vector3& at, const std::string& name = "Static") {
        Rig rig;
        rig.grandparent = GameObject::Create(name + " grandparent");
        rig.grandparent->transform()->SetPosition(at);
        rig.parent = GameObject::Create(name + " parent");
        rig.parent->transform()->SetParent(rig.grandparent->transform(), false);
        rig.object = GameObject::Create(name);
        rig.object->transform()->SetParent(rig.parent->transform(), false);
        if (kind == Kind::GroupedBox)
            rig.collider = rig.object->AddComponent<BoxCollider>();
        else
            rig.collider = rig.object->AddComponent<SphereCollider>();
        return rig;
    }

    // The collider the physics world has straight below `x, z`, or null.
    static Collider* Below(float x, float z) {
        auto hit = Physics::Raycast({x, 10, z}, Vector3::Down(), 20.0f);
        return hit ? hit->collider : nullptr;
    }
};

TEST_F(StaticSyncTest, StaticCollidersFollowEveryKindOfMove) {
    struct Case {
        const char* name;
        std::function<void(Rig&, const std::function<void()>& step)> change;
        float newX;  // where the collider is found afterwards (it started at x 0, on its row)
    };
    const Case cases[] = {
        {"own move",
         [](Rig& r, const std::function<void()>&) {
             r.object->transform()->SetPosition({4, 0, r.object->transform()->position().z});
         },
         4},
        {"parent move",
         [](Rig& r, const std::function<void()>&) {
             r.parent->transform()->SetLocalPosition({5, 0, 0});
         },
         5},
        {"grandparent turn",
         [](Rig& r, const std::function<void()>&) {
             r.parent->transform()->SetLocalPosition({0, 0, 3});
             r.grandparent->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));  // +z turns to +x
         },
         3},
        {"parent moved twice, a step between",
         [](Rig& r, const std::function<void()>& step) {
             r.parent->transform()->SetLocalPosition({2, 0, 0});
             step();
             r.parent->transform()->SetLocalPosition({6, 0, 0});
         },
         6},
        {"parent moved, a step, then its own move",
         [](Rig& r, const std::function<void()>& step) {
             r.parent->transform()->SetLocalPosition({2, 0, 0});
             step();
             r.object->transform()->SetLocalPosition({3, 0, 0});
         },
         5},
        {"parent scaled",
         [](Rig& r, const std::function<void()>& step) {
             r.object->transform()->SetLocalPosition({2, 0, 0});
             step();
             r.parent->transform()->SetLocalScale({2, 2, 2});
         },
         4},
        {"re-parented",
         [](Rig& r, const std::function<void()>&) {
             GameObject* other = GameObject::Create("Other parent");
             other->transform()->SetPosition({7, 0, r.grandparent->transform()->position().z});
             r.object->transform()->SetParent(other->transform(), false);
         },
         7},
        {"moved while disabled, then enabled",
         [](Rig& r, const std::function<void()>& step) {
             r.collider->SetEnabled(false);
             step();
             r.parent->transform()->SetLocalPosition({3, 0, 0});
             step();
             r.collider->SetEnabled(true);
         },
         3},
    };
    // One row per case, 32 m apart: the rows fall in different groups, a row's boxes in one.
    float z = 8;
    for (Kind kind : {Kind::GroupedBox, Kind::Sphere}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::GroupedBox ? " (grouped box)" : " (sphere)"));
            // Neighbours, which must stay where they are.
            GameObject* left = Box("Left", {0, 0, z - 4}, Vector3::One());
            GameObject* right = Box("Right", {0, 0, z + 4}, Vector3::One());
            Rig rig = Make(kind, {0, 0, z});
            StepPhysics();
            ASSERT_EQ(Below(0, z), rig.collider);

            c.change(rig, [this] { StepPhysics(); });
            StepPhysics();
            EXPECT_EQ(Below(c.newX, z), rig.collider);
            EXPECT_EQ(Below(0, z), nullptr) << "still found where it was";
            EXPECT_EQ(Below(0, z - 4), left->GetComponent<Collider>());
            EXPECT_EQ(Below(0, z + 4), right->GetComponent<Collider>());
            z += 32;
        }
    }
}

TEST_F(StaticSyncTest, EveryStaticColliderOfAMovedObjectFollows) {
    GameObject* object = GameObject::Create("Pair");
    auto* a = object->AddComponent<BoxCollider>();
    a->SetCenter({0, 0, -2});
    auto* b = object->AddComponent<BoxCollider>();
    b->SetCenter({0, 0, 2});
    auto* c = object->AddComponent<SphereCollider>();
    StepPhysics();
    ASSERT_EQ(Below(0, -2), a);
    ASSERT_EQ(Below(0, 2), b);
    ASSERT_EQ(Below(0, 0), c);

    object->transform()->SetPosition({5, 0, 0});
    StepPhysics();
    EXPECT_EQ(Below(5, -2), a);
    EXPECT_EQ(Below(5, 2), b);
    EXPECT_EQ(Below(5, 0), c);
    EXPECT_EQ(Below(0, -2), nullptr);
    EXPECT_EQ(Below(0, 2), nullptr);
    EXPECT_EQ(Below(0, 0), nullptr);
}

TEST_F(StaticSyncTest, ALayerChangeOfAStaticColliderReachesTheCollisionMatrix) {
    // A kinematic blade trigger (layer Plow) over static colliders; IgnorePlow never touches it.
    GameObject* blade = Box("Blade", {0, 0, 0}, {12, 2, 2});
    blade->SetLayer(kPlowLayer);
    blade->AddComponent<Rigidbody>()->SetIsKinematic(true);
    blade->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* ear = blade->AddComponent<ContactRecorder>();
    Box("Box", {-3, 0, 0}, Vector3::One());
    Box("Box neighbour", {-4, 0, 0}, Vector3::One());  // keeps the group alive
    GameObject* sphere = GameObject::Create("Sphere");
    sphere->transform()->SetPosition({3, 0, 0});
    sphere->AddComponent<SphereCollider>();
    StepPhysics(2);
    ASSERT_EQ(ear->Count("TEnter:Box"), 1);
    ASSERT_EQ(ear->Count("TEnter:Sphere"), 1);

    for (const char* name : {"Box", "Sphere"}) {
        SCOPED_TRACE(name);
        GameObject* target = GameObject::Find(name);
        ear->Clear();
        target->SetLayer(kIgnorePlowLayer);
        StepPhysics(2);
        EXPECT_EQ(ear->Count(std::string("TExit:") + name), 1);
        EXPECT_EQ(ear->Count(std::string("TStay:") + name), 0);

        ear->Clear();
        target->SetLayer(0);
        StepPhysics(2);
        EXPECT_EQ(ear->Count(std::string("TEnter:") + name), 1);
    }
    EXPECT_EQ(ear->Count("TExit:Box neighbour"), 0);
}

}  // namespace
}  // namespace engine::testing

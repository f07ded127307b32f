#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/MathFormat.h"
#include "engine/testing/EngineFixture.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    const Vector3 d = actual - expected;
    if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fmt::format("{} is not near {}", actual, expected);
}

::testing::AssertionResult Near(const Quaternion& actual, const Quaternion& expected) {
    // q and -q are the same rotation.
    if (std::abs(Quaternion::Dot(actual, expected)) > 1.0f - 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fmt::format("{} is not near {}", actual, expected);
}

// Root at (10, 0, 0), turned 90 degrees about Up, scaled 2; Child one unit in front of
// it; Grandchild one unit to the child's right, turned another 90 degrees.
class TransformTest : public testing::EngineTest {
protected:
    TransformTest() {
        root = GameObject::Create("Root")->transform();
        child = GameObject::Create("Child")->transform();
        grandchild = GameObject::Create("Grandchild")->transform();
        root->SetLocalPosition({10, 0, 0});
        root->SetLocalEulerAngles({0, 90, 0});
        root->SetLocalScale({2, 2, 2});
        child->SetParent(root, false);
        child->SetLocalPosition({0, 0, 1});
        grandchild->SetParent(child, false);
        grandchild->SetLocalPosition({1, 0, 0});
        grandchild->SetLocalEulerAngles({0, 90, 0});
    }

    Transform* root = nullptr;
    Transform* child = nullptr;
    Transform* grandchild = nullptr;
};

TEST_F(TransformTest, WorldPlacementComposesThroughTheHierarchy) {
    // Yaw 90 maps Forward to Right and Right to Back.
    EXPECT_TRUE(Near(child->position(), {12, 0, 0}));
    EXPECT_TRUE(Near(grandchild->position(), {12, 0, -2}));
    EXPECT_TRUE(Near(grandchild->rotation(), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(Near(grandchild->lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(grandchild->localPosition(), {1, 0, 0}));  // local values untouched
    EXPECT_TRUE(Near(grandchild->localRotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(Near(grandchild->TransformPoint(Vector3::Zero()), grandchild->position()));
    EXPECT_EQ(grandchild->root(), root);
    EXPECT_TRUE(grandchild->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(child));
}

TEST_F(TransformTest, SettingWorldValuesOnAChildSolvesForLocalOnes) {
    grandchild->SetPosition({0, 5, 0});
    grandchild->SetRotation(Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(Near(grandchild->position(), {0, 5, 0}));
    EXPECT_TRUE(Near(grandchild->rotation(), Quaternion::Euler(0, 45, 0)));
    // Child sits at (12, 0, 0), yaw 90, scale 2: the offset (-12, 5, 0) is 12 units to
    // its left, which is its local back, halved by the scale.
    EXPECT_TRUE(Near(grandchild->localPosition(), {0, 2.5f, -6}));
    EXPECT_TRUE(Near(grandchild->localRotation(), Quaternion::Euler(0, -45, 0)));
}

TEST_F(TransformTest, MovingAParentInvalidatesCachedChildPlacement) {
    ASSERT_TRUE(Near(grandchild->position(), {12, 0, -2}));  // caches the world values
    root->SetPosition(Vector3::Zero());
    EXPECT_TRUE(Near(grandchild->position(), {2, 0, -2}));
    root->SetRotation(Quaternion::Identity());
    EXPECT_TRUE(Near(grandchild->position(), {2, 0, 2}));
    EXPECT_TRUE(Near(grandchild->forward(), Vector3::Right()));
    child->SetLocalScale({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(Near(grandchild->position(), {1, 0, 2}));
    EXPECT_TRUE(Near(grandchild->lossyScale(), {1, 1, 1}));
    // Reading the parent first must not leave the child with stale values either.
    root->SetLocalPosition({0, 3, 0});
    EXPECT_TRUE(Near(root->position(), {0, 3, 0}));
    EXPECT_TRUE(Near(child->position(), {0, 3, 2}));
    EXPECT_TRUE(Near(grandchild->position(), {1, 3, 2}));
}

TEST_F(TransformTest, DirectionsOfARotatedObjectAndOfItsChild) {
    Transform* rolled = GameObject::Create("Rolled")->transform();
    rolled->SetEulerAngles({0, 0, 90});  // roll: Right goes to Up, Up to Left
    EXPECT_TRUE(Near(rolled->forward(), Vector3::Forward()));
    EXPECT_TRUE(Near(rolled->right(), Vector3::Up()));
    EXPECT_TRUE(Near(rolled->up(), Vector3::Left()));

    Transform* turned = GameObject::Create("Turned")->transform();
    turned->SetParent(rolled, false);
    turned->SetLocalEulerAngles({0, 90, 0});  // locally faces Right, which the parent rolls to Up
    EXPECT_TRUE(Near(turned->forward(), Vector3::Up()));
    EXPECT_TRUE(Near(turned->up(), Vector3::Left()));
    EXPECT_TRUE(Near(turned->right(), Vector3::Back()));
    EXPECT_TRUE(Near(turned->TransformDirection(Vector3::Forward()), turned->forward()));
    EXPECT_TRUE(Near(turned->InverseTransformDirection(Vector3::Up()), Vector3::Forward()));
}

TEST_F(TransformTest, TransformPointAndInverseRoundTrip) {
    grandchild->SetLocalScale({1, 3, 0.5f});  // non-uniform, under a rotated parent
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}, {100, -50, 25}};
    for (const Vector3& p : points) {
        SCOPED_TRACE(fmt::format("point {}", p));
        EXPECT_TRUE(Near(grandchild->InverseTransformPoint(grandchild->TransformPoint(p)), p, 1e-3f));
        EXPECT_TRUE(Near(grandchild->TransformPoint(grandchild->InverseTransformPoint(p)), p, 1e-3f));
    }
    // Known values: local x (scale 1) is 2 world units along the grandchild's right, which
    // two yaws of 90 turn to Left; local y is scaled 3, then 2.
    EXPECT_TRUE(Near(grandchild->TransformPoint({1, 0, 0}), Vector3(12, 0, -2) + Vector3(-2, 0, 0)));
    EXPECT_TRUE(Near(grandchild->TransformPoint({0, 1, 0}), Vector3(12, 6, -2)));
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
    Transform* other = GameObject::Create("Other")->transform();
    other->SetPosition({0, 0, -5});
    other->SetEulerAngles({0, -90, 0});
    other->SetLocalScale({4, 4, 4});

    const Vector3 worldPos = grandchild->position();
    const Quaternion worldRot = grandchild->rotation();
    grandchild->SetParent(other, true);
    EXPECT_EQ(grandchild->parent(), other);
    EXPECT_TRUE(Near(grandchild->position(), worldPos));
    EXPECT_TRUE(Near(grandchild->rotation(), worldRot));
    EXPECT_TRUE(Near(grandchild->lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(grandchild->localScale(), {0.5f, 0.5f, 0.5f}));

    grandchild->SetParent(nullptr, true);
    EXPECT_EQ(grandchild->parent(), nullptr);
    EXPECT_TRUE(Near(grandchild->localPosition(), worldPos));
    EXPECT_TRUE(Near(grandchild->localRotation(), worldRot));
    EXPECT_TRUE(Near(grandchild->localScale(), {2, 2, 2}));

    // Without keeping the world placement the local values stay and the world ones move.
    grandchild->SetLocalPosition({1, 0, 0});
    grandchild->SetParent(other, false);
    EXPECT_TRUE(Near(grandchild->localPosition(), {1, 0, 0}));
    EXPECT_TRUE(Near(grandchild->position(), {0, 0, -1}));  // 4 units along Other's right (Forward)
    EXPECT_TRUE(Near(grandchild->lossyScale(), {8, 8, 8}));
    EXPECT_EQ(other->childCount(), 1);
    EXPECT_EQ(child->childCount(), 0);
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    root->SetParent(grandchild);
    child->SetParent(child);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(grandchild->parent(), child);
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(grandchild->childCount(), 0);
    EXPECT_TRUE(Near(grandchild->position(), {12, 0, -2}));
}

TEST_F(TransformTest, FindFollowsPathsOfNames) {
    // Two children named "Arm": a path must look past the first one.
    Transform* arm1 = GameObject::Create("Arm")->transform();
    Transform* arm2 = GameObject::Create("Arm")->transform();
    Transform* hand = GameObject::Create("Hand")->transform();
    arm1->SetParent(root);
    arm2->SetParent(root);
    hand->SetParent(arm2);

    EXPECT_EQ(root->Find("Child"), child);
    EXPECT_EQ(root->Find("Child/Grandchild"), grandchild);
    EXPECT_EQ(root->Find("Arm"), arm1);
    EXPECT_EQ(root->Find("Arm/Hand"), hand);
    EXPECT_EQ(root->Find("Child/Nobody"), nullptr);
    EXPECT_EQ(root->Find("Nobody"), nullptr);
    EXPECT_EQ(root->Find("Root"), nullptr);  // relative to the transform, not including it

    EXPECT_EQ(GameObject::Find("Root/Child/Grandchild"), grandchild->gameObject());
    EXPECT_EQ(GameObject::Find("Root/Arm/Hand"), hand->gameObject());
    EXPECT_EQ(GameObject::Find("Child/Grandchild"), nullptr);  // a path starts at a root
    EXPECT_EQ(GameObject::Find("Grandchild"), grandchild->gameObject());
}

TEST_F(TransformTest, SiblingIndexOrdersChildren) {
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B")->transform();
    a->SetParent(child);
    b->SetParent(child);
    auto names = [&] {
        std::vector<std::string> result;
        for (Transform* t : child->children()) result.push_back(t->gameObject()->name());
        return result;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"Grandchild", "A", "B"}));
    EXPECT_EQ(b->GetSiblingIndex(), 2);

    b->SetSiblingIndex(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "Grandchild", "A"}));
    EXPECT_EQ(grandchild->GetSiblingIndex(), 1);
    EXPECT_EQ(child->GetChild(0), b);
    EXPECT_EQ(child->GetChild(3), nullptr);

    b->SetAsLastSibling();
    EXPECT_EQ(names(), (std::vector<std::string>{"Grandchild", "A", "B"}));
    a->SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(names(), (std::vector<std::string>{"Grandchild", "B", "A"}));
    EXPECT_EQ(child->childCount(), 3);
}

}  // namespace
}  // namespace engine

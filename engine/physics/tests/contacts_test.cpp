#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class ContactsTest : public PhysicsTest {};

TEST_F(ContactsTest, CollisionEnterStayExitOncePerStepOnBothSidesNamingTheBodyObject) {
    GameObject* floor = Floor();
    auto* floorEar = floor->AddComponent<ContactRecorder>();
    // A cart: the body on the root, its only collider on a child.
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->SetPosition({0, 2, 0});
    auto* body = cart->AddComponent<Rigidbody>();
    GameObject* hull = Box("Hull", {0, 2, 0}, {1, 0.5f, 1}, cart->transform());
    auto* cartEar = cart->AddComponent<ContactRecorder>();
    auto* hullEar = hull->AddComponent<ContactRecorder>();

    for (int i = 0; i < 200 && cartEar->Count("Enter:Floor") == 0; ++i) StepPhysics();
    ASSERT_EQ(cartEar->Count("Enter:Floor"), 1);
    EXPECT_EQ(hullEar->Count("Enter:Floor"), 1);  // the collider's own object hears it too
    EXPECT_EQ(floorEar->Count("Enter:Cart"), 1);  // the other party is the body's object
    const Collision& hit = cartEar->collisions.back();
    EXPECT_EQ(hit.collider.Get(), floor->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody.Get(), nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_GT(hit.contacts[0].normal.y, 0.9f);  // pointing from the floor towards the cart
    EXPECT_GT(hit.impulse.y, 0.0f);
    EXPECT_LT(hit.relativeVelocity.y, -3.0f);  // falling onto the floor
    const Collision& seenByFloor = floorEar->collisions.back();
    EXPECT_EQ(seenByFloor.rigidbody.Get(), body);
    EXPECT_LT(seenByFloor.contacts[0].normal.y, -0.9f);

    // Resting: exactly one Stay per step for each side.
    cartEar->Clear();
    floorEar->Clear();
    StepPhysics(10);
    EXPECT_EQ(cartEar->Count("Stay:Floor"), 10);
    EXPECT_EQ(floorEar->Count("Stay:Cart"), 10);
    EXPECT_EQ(cartEar->events.size(), 10u);

    body->SetVelocity({0, 8, 0});
    cartEar->Clear();
    StepPhysics(5);
    EXPECT_EQ(cartEar->Count("Exit:Floor"), 1);
    EXPECT_EQ(cartEar->events.back(), "Exit:Floor");
}

TEST_F(ContactsTest, KinematicTriggerSeesStaticAndDynamicCollidersAndSleepingOnes) {
    Floor({40, 1, 40}, {0, -2, 0});
    Box("Wall", {0, 0.5f, 5}, {1, 1, 1});  // static (grouped)
    Rigidbody* crate = DynamicBox("Crate", {0, -1.0f, 10});
    StepPhysicsSeconds(3.0);
    ASSERT_TRUE(crate->IsSleeping());

    GameObject* blade = Box("Blade", {0, 0.5f, 0}, {1, 1, 1});
    blade->GetComponent<BoxCollider>()->SetIsTrigger(true);
    blade->SetLayer(kPlowLayer);
    auto* kinematic = blade->AddComponent<Rigidbody>();
    kinematic->SetIsKinematic(true);
    auto* ear = blade->AddComponent<ContactRecorder>();
    auto* wallEar = GameObject::Find("Wall")->AddComponent<ContactRecorder>();

    // Sweep through the wall (z = 5) and the crate (z = 10) and out past them.
    for (int i = 0; i < 150; ++i) {
        kinematic->MovePosition(kinematic->position() + Vector3(0, i < 60 ? 0.0f : -0.05f, 0.1f));
        StepPhysics();
    }
    EXPECT_EQ(ear->Count("TEnter:Wall"), 1);
    EXPECT_EQ(ear->Count("TExit:Wall"), 1);
    EXPECT_GT(ear->Count("TStay:Wall"), 3);
    EXPECT_EQ(wallEar->Count("TEnter:Blade"), 1);  // the static side hears it too
    EXPECT_EQ(ear->Count("TEnter:Crate"), 1);
    EXPECT_EQ(ear->Count("TExit:Crate"), 1);
    EXPECT_EQ(ear->Count("TEnter:Floor"), 1);  // it dipped into the floor on the way
    EXPECT_EQ(std::count(ear->events.begin(), ear->events.end(), "Enter:Crate"), 0);  // no solid contact
    EXPECT_TRUE(crate->IsSleeping());                                                 // a trigger does not push
}

TEST_F(ContactsTest, PlowAndIgnorePlowNeverTouchNorTrigger) {
    EXPECT_EQ(Layers::LayerToName(kPlowLayer), "Plow");
    EXPECT_EQ(Layers::LayerToName(kIgnorePlowLayer), "IgnorePlow");
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kPlowLayer, kIgnorePlowLayer));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kIgnorePlowLayer, kPlowLayer));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, kPlowLayer));

    Floor();
    GameObject* blade = Box("Blade", {0, 0.5f, 0}, {2, 1, 2});
    blade->SetLayer(kPlowLayer);
    blade->AddComponent<Rigidbody>()->SetIsKinematic(true);
    blade->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* ear = blade->AddComponent<ContactRecorder>();
    // A pile dropped into a hole: moved to "IgnorePlow" while already inside the blade.
    Rigidbody* pile = DynamicBox("Pile", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    StepPhysics(3);
    ASSERT_EQ(ear->Count("TEnter:Pile"), 1);
    pile->gameObject()->SetLayer(kIgnorePlowLayer);
    ear->Clear();
    StepPhysics(3);
    EXPECT_EQ(ear->Count("TExit:Pile"), 1);
    EXPECT_EQ(ear->Count("TStay:Pile"), 0);

    // A solid blade and an IgnorePlow box pass through each other.
    GameObject* solid = Box("SolidBlade", {5, 3, 0}, {1, 1, 1});
    solid->SetLayer(kPlowLayer);
    Rigidbody* solidBody = solid->AddComponent<Rigidbody>();
    auto* solidEar = solid->AddComponent<ContactRecorder>();
    GameObject* ghost = Box("Ghost", {5, 1, 0}, {1, 1, 1});
    ghost->SetLayer(kIgnorePlowLayer);
    StepPhysicsSeconds(1.5);
    EXPECT_LT(solidBody->transform()->position().y, 1.0f);  // fell through the ghost to the floor
    EXPECT_EQ(solidEar->Count("Enter:Ghost"), 0);
    EXPECT_EQ(solidEar->Count("Enter:Floor"), 1);

    // The matrix can be changed at run time.
    Physics::IgnoreLayerCollision(0, kPlowLayer, true);
    StepPhysics(2);
    EXPECT_EQ(solidEar->Count("Exit:Floor"), 1);
    Physics::IgnoreLayerCollision(0, kPlowLayer, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, kPlowLayer));
}

TEST_F(ContactsTest, ObjectDestroyedInACallbackReceivesNothingMore) {
    Floor();
    // Two colliders of one body land in the same step: two pairs, so two Enters are due
    // to the root (and one to each child). The root destroys itself on the first.
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->SetPosition({0, 0.6f, 0});
    cart->AddComponent<Rigidbody>();
    GameObject* left = Box("Left", {-1, 0.6f, 0}, Vector3::One(), cart->transform());
    GameObject* right = Box("Right", {1, 0.6f, 0}, Vector3::One(), cart->transform());
    std::vector<std::string> heard;
    auto* ear = cart->AddComponent<ContactRecorder>();
    ear->destroySelfOnEnter = true;
    ear->sink = &heard;
    left->AddComponent<ContactRecorder>()->sink = &heard;
    right->AddComponent<ContactRecorder>()->sink = &heard;
    auto* floorEar = GameObject::Find("Floor")->AddComponent<ContactRecorder>();
    for (int i = 0; i < 50 && heard.empty(); ++i) StepPhysics();
    // The first pair reaches its child and then the root, which destroys itself; the
    // second pair's child and root are already on their way out and hear nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"Enter:Floor", "Enter:Floor"}));
    EXPECT_EQ(floorEar->Count("Enter:Cart"), 2);  // the floor hears both pairs
    EXPECT_EQ(GameObject::Find("Cart"), nullptr);
    floorEar->Clear();
    StepPhysics(2);
    // Its contacts end with it; nothing of the other party is left to name.
    EXPECT_EQ(floorEar->Count("Exit:?"), 2);
    EXPECT_EQ(floorEar->events.size(), 2u);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ContactsTest, DisablingAColliderEndsItsContactsWithExit) {
    Floor();
    Rigidbody* crate = DynamicBox("Crate", {0, 0.5f, 0});
    auto* ear = crate->gameObject()->AddComponent<ContactRecorder>();
    StepPhysicsSeconds(0.5);
    ASSERT_GT(ear->Count("Stay:Floor"), 0);
    ear->Clear();
    GameObject::Find("Floor")->GetComponent<BoxCollider>()->SetEnabled(false);
    StepPhysics();
    EXPECT_EQ(ear->Count("Exit:Floor"), 1);
    ear->Clear();
    StepPhysicsSeconds(0.3);
    EXPECT_TRUE(ear->events.empty());
    EXPECT_LT(crate->transform()->position().y, 0.0f);  // nothing holds it any more
}

}  // namespace
}  // namespace engine::testing

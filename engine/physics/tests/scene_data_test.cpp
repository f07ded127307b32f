/*
 * Builds physics objects from JSON scene entries and checks the loaded fields, the links between
 * components and a clone of the result. The fixture registers the physics components first, since
 * the entries refer to them by type name. Original and clone then fall together, to show that both
 * work in the simulation.
 */
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/tests/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

class SceneDataTest : public PhysicsTest {
protected:
    SceneDataTest() { RegisterPhysicsComponents(engine().componentRegistry()); }
};

TEST_F(SceneDataTest, SceneEntriesCreateWorkingBodiesAndClonesKeepThem) {
    // The floor's top lies at y 0. The wheel sits on a child of the crate, and its friction entry
    // sets a single field, so that defaults can be checked too.
    const auto entries = nlohmann::json::parse(R"([
      { "name": "Floor", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
      { "name": "Crate", "position": [0, 3, 0],
        "components": [ { "type": "Rigidbody", "mass": 5, "angularDrag": 0.5 },
                        { "type": "BoxCollider", "size": [2, 1, 2] } ],
        "children": [ { "name": "Axle", "position": [0, -0.5, 1],
                        "components": [ { "type": "WheelCollider", "radius": 0.25,
                                          "suspensionSpring": { "spring": 1000, "damper": 10, "targetPosition": 0.3 },
                                          "forwardFriction": { "extremumSlip": 0.3 } } ] } ] }
    ])");
    const auto roots = InstantiateEntries(entries, "physics.scene.json");
    ASSERT_EQ(roots.size(), 2u);
    auto* body = roots[1]->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass(), 5.0f);
    EXPECT_EQ(body->angularDrag(), 0.5f);
    auto* wheel = roots[1]->GetComponentInChildren<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->radius, 0.25f);
    EXPECT_EQ(wheel->suspensionSpring.targetPosition, 0.3f);
    EXPECT_EQ(wheel->forwardFriction.extremumSlip, 0.3f);
    EXPECT_EQ(wheel->forwardFriction.extremumValue, 1.0f);  // unset fields keep their defaults
    // The wheel's own object has no body; it must find the one on its parent.
    EXPECT_EQ(wheel->attachedRigidbody(), body);

    // The 2 m wide box is what the world sees.
    auto hit = Physics::Raycast({0.9f, 10, 0}, Vector3::Down(), 100, kAllLayers);
    // At x 0.9 the ray is inside the 2 m box, which reaches to 1; a 1 m box would end at 0.5 and
    // be missed.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, body);

    // At x 8 the clone covers 7 to 9, still above the floor, which ends at 10, and clear of the
    // original.
    GameObject* clone = Instantiate(roots[1], Vector3(8, 3, 0), Quaternion::Identity());
    StepPhysicsSeconds(2.0);
    // Both came down onto the floor; the clone carries its own copy of every field.
    EXPECT_LT(body->transform()->position().y, 1.5f);
    EXPECT_LT(clone->transform()->position().y, 1.5f);
    auto* cloneWheel = clone->GetComponentInChildren<WheelCollider>();
    ASSERT_NE(cloneWheel, nullptr);
    EXPECT_NE(cloneWheel, wheel);
    EXPECT_EQ(cloneWheel->suspensionSpring.spring, 1000.0f);
    // A clone's wheel has to belong to the clone's body, not point back to the original's.
    EXPECT_EQ(cloneWheel->attachedRigidbody(), clone->GetComponent<Rigidbody>());
    EXPECT_EQ(clone->GetComponent<Rigidbody>()->mass(), 5.0f);
}

}  // namespace
}  // namespace engine::testing

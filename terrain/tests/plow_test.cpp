// The blade digs a crater into a heightmap terrain when it pushes hard enough: a body
// tagged "Plow" resting on the terrain with its trigger volume reaching into the ground.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Terrain.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/Plow.h"
#include "terrain/PlowCollider.h"
#include "terrain/TerrainDeformer.h"

namespace {

using namespace engine;

constexpr int kRes = 64;
constexpr float kGround = 0.2f;  // 2 m

class PlowTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine().AddSubsystem<PhysicsWorld>();
        GameObject* o = GameObject::Create("Heightmap");
        o->SetTag("Terrain");
        terrain = o->AddComponent<Terrain>();
        terrain->SetResolution(kRes);
        terrain->SetSize({64, 10, 64});
        terrain->layers.resize(2);
        std::vector<float> heights(size_t(kRes) * kRes, kGround);
        terrain->SetHeights(0, 0, kRes, heights);
        auto* collider = o->AddComponent<TerrainCollider>();
        collider->SetSize(terrain->size());
        collider->SetHeights(kRes, kRes, heights);
        o->AddComponent<TerrainDeformer>();
        pushed = o->AddComponent<PlowCollider>();
    }

    // A blade body of `mass` kg resting on the ground at (x, z), its trigger reaching below.
    Plow* Blade(float mass, float x, float z) {
        GameObject* b = GameObject::Create("Blade");
        b->SetTag("Plow");
        b->transform()->SetPosition({x, 2.26f, z});
        b->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 0.5f});
        b->AddComponent<Rigidbody>()->SetMass(mass);
        GameObject* volume = GameObject::Create("Plow");
        volume->SetTag("Plow");
        volume->transform()->SetParent(b->transform(), false);
        volume->transform()->SetLocalPosition({0, -0.2f, 0});
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetSize({2, 0.6f, 0.6f});
        box->SetIsTrigger(true);
        Plow* plow = volume->AddComponent<Plow>();
        plow->forceRequired = 50.0f;  // a 1 t blade presses ~196 N·s per 0.02 s step
        plow->digAmount = 0.3f;
        plow->width = 2.0f;
        plow->digPoint = volume->transform();
        return plow;
    }

    float LowestAround(int cx, int cz) const {
        float lowest = 1.0f;
        for (int z = cz - 3; z <= cz + 3; ++z)
            for (int x = cx - 3; x <= cx + 3; ++x) lowest = std::min(lowest, terrain->GetHeight(x, z));
        return lowest * terrain->size().y;
    }

    Terrain* terrain = nullptr;
    PlowCollider* pushed = nullptr;
};

TEST_F(PlowTest, AHardPushDigsAndAWeakOneDoesNot) {
    // A 20 kg blade presses ~4 N·s per step, under the threshold.
    Plow* weak = Blade(20.0f, 48, 48);
    Step(30, 0.02);
    EXPECT_EQ(weak->plowCollider.Get(), pushed);
    EXPECT_GT(pushed->currentImpulse, 0.0f) << "the blade rests on the terrain";
    EXPECT_LT(pushed->currentImpulse, weak->forceRequired);
    EXPECT_FALSE(log.Contains("Dig"));
    EXPECT_FLOAT_EQ(LowestAround(48, 48), 2.0f);
    Destroy(weak->transform()->parent()->gameObject());
    Step(3, 0.02);
    EXPECT_EQ(pushed->currentImpulse, 0.0f) << "the contact ended";

    Blade(1000.0f, 16, 16);
    Step(30, 0.02);
    EXPECT_TRUE(log.Contains("Dig"));
    EXPECT_LT(LowestAround(16, 16), 2.0f - 0.1f);
    EXPECT_FLOAT_EQ(LowestAround(48, 48), 2.0f);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(PlowTest, ContactsWithOtherBodiesAreNotTheBlade) {
    GameObject* rock = GameObject::Create("Rock");
    rock->transform()->SetPosition({20, 2.5f, 20});
    rock->AddComponent<BoxCollider>();
    rock->AddComponent<Rigidbody>()->SetMass(5000);
    Step(30, 0.02);
    EXPECT_EQ(pushed->currentImpulse, 0.0f);
}

// A blade built into a machine's body: the contact's other party is the untagged body, and
// the blade counts by its own collider's object.
TEST_F(PlowTest, ABladeThatIsPartOfALargerBodyCountsByItsOwnCollider) {
    auto machine = [](const char* partTag, float x) {
        GameObject* body = GameObject::Create("Machine");
        body->transform()->SetPosition({x, 2.26f, 16});
        body->AddComponent<Rigidbody>()->SetMass(1000);
        GameObject* part = GameObject::Create("Blade");
        if (partTag) part->SetTag(partTag);
        part->transform()->SetParent(body->transform(), false);
        part->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 0.5f});
    };
    machine(nullptr, 16);
    Step(30, 0.02);
    EXPECT_EQ(pushed->currentImpulse, 0.0f) << "an untagged part of an untagged body is not the blade";
    machine("Plow", 48);
    Step(30, 0.02);
    EXPECT_GT(pushed->currentImpulse, 100.0f) << "a 1 t machine rests on its blade";
}

}  // namespace

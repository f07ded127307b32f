// The voxel blade on the real dozer and physics: drive forward with the blade down through a
// field of voxels until the blade is full, reverse to drop one pile, and push a load into a hole.
#include <gtest/gtest.h>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/PrimitiveColliders.h"
#include "game/FillHole.h"
#include "game/LevelBase.h"
#include "game/PushableDirt.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/CubePlow.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainRegistration.h"
#include "terrain/tests/DozerSticks.h"

namespace {

using namespace engine;

// Plays one full work cycle of the dozer through simulated sticks and 20 ms steps, with no mocked
// parts. The fixture puts boxes for ground, hole and voxels under one level object and loads the
// dozer from its prefab, keeping pointers to its controller and plow. The single test is one long
// scenario: each phase starts from the state the last one left, so the order of its phases is
// fixed. Phases whose length depends on the physics are polled with StepUntil, the others run a
// fixed number of steps.
constexpr double kStep = 0.02;

class CubePlowDozerTest : public engine::testing::EngineTest {
protected:
    // Subsystems and component types go in first, so that the level object and the prefab loaded
    // in SpawnDozer find them in place.
    CubePlowDozerTest() {
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<PhysicsWorld>();
        RegisterEverything(engine().componentRegistry());
        RegisterTerrainComponents(engine().componentRegistry());
        level = GameObject::Create("Level")->AddComponent<LevelBase>();
    }

    // `centre` is the middle of the box and `size` its full extent: a ground box at y = -0.5 with
    // height 1 has its top at y = 0.
    GameObject* Box(const std::string& name, const std::string& tag, const Vector3& centre, const Vector3& size) {
        GameObject* o = GameObject::Create(name);
        o->SetTag(tag);
        o->transform()->SetPosition(centre);
        o->AddComponent<BoxCollider>()->SetSize(size);
        o->transform()->SetParent(level->transform(), true);
        return o;
    }

    // `at` is a point on the ground. The results go into the members `dozer` and `plow` because
    // the ASSERT macros can only be used in a function that returns void.
    void SpawnDozer(const Vector3& at) {
        auto prefab = engine().resources().Load<Prefab>("Dozer");
        ASSERT_TRUE(prefab);
        GameObject* root = Instantiate(*prefab, at + Vector3(0, 0.75f, 0), Quaternion::Identity());
        ASSERT_TRUE(root);
        dozer = root->GetComponent<DozerController>();
        // The cast gives null when the prefab's plow control is of another type, which the
        // assertion below reports.
        plow = dynamic_cast<CubePlow*>(dozer->plowControl.Get());
        ASSERT_TRUE(plow) << "the template's plowControl is the blade's CubePlow";
        root->GetComponent<DozerUserControl>()->canDrive = true;
    }

    void Sticks(float drive, float blade) { sticks.Set(drive, blade); }

    // A push of 0.1 s is enough to start the blade; it goes on down with the stick released, and
    // the 2 s that follow give it time to arrive.
    void LowerBlade() {
        Sticks(0.0f, 1.0f);
        Step(5, kStep);
        Sticks(0.0f, 0.0f);
        Step(100, kStep);
        ASSERT_TRUE(dozer->bladeControl->bladeDown);
    }

    // Steps until `done` or `seconds` have passed; true when done.
    template <class F>
    bool StepUntil(double seconds, F done) {
        // 20 s make 1000 steps. The condition is tested before each step, so one that already
        // holds costs no time.
        for (int i = 0; i < int(seconds / kStep); ++i) {
            if (done()) return true;
            Step(1, kStep);
        }
        // Looks once more, since the last step may be the one that met the condition.
        return done();
    }

    LevelBase* level = nullptr;
    DozerController* dozer = nullptr;
    CubePlow* plow = nullptr;
    DozerSticks sticks;
};

// 10 x 10 voxels of 0.2 m standing on the ground in the blade's path (the lowered blade's
// volume reaches from 5 cm below the ground to 0.55 m above it), and a hole across the way
// beyond them.
TEST_F(CubePlowDozerTest, CutsUntilFullDropsOnePileOnReverseAndThePileFillsTheHole) {
    // Ground A spans z from -10 to 9 and Ground B from 11 to 25. The hole box fills the gap from 9
    // to 11, with its top 1.5 m below the ground.
    Box("Ground A", "GroundCollider", {0, -0.5f, -0.5f}, {12, 1, 19});
    Box("Ground B", "GroundCollider", {0, -0.5f, 18}, {12, 1, 14});
    GameObject* holeObject = Box("Hole", "FillHole", {0, -1.75f, 10}, {8, 0.5f, 2});
    auto* hole = holeObject->AddComponent<FillHole>();
    // Equal to a full blade, so the one pile has to be delivered whole to complete the hole.
    hole->maxDirt = 100;
    std::vector<SimpleTerrainVoxel*> voxels;
    // The field covers x from -1 to 1 and z from 3.5 to 5.5. One voxel adds one unit of dirt, so
    // the blade is full only when the last of the 100 is cut.
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            GameObject* v = Box("Voxel", "Terrain", {-0.9f + 0.2f * float(col), 0.1f, 3.6f + 0.2f * float(row)},
                                {0.2f, 0.2f, 0.2f});
            voxels.push_back(v->AddComponent<SimpleTerrainVoxel>());
        }
    SpawnDozer({0, 0, 0});
    Step(25, kStep);
    // What the player sees of the dirt: the load on the blade, the sprays, the dust.
    Transform* load = dozer->transform()->Find("Blade Pivot/Blade Twist/Blade/Load");
    ASSERT_TRUE(load && plow->dirtAnimator && plow->bladeDropParticles_L && plow->digParticles.size() == 2);
    EXPECT_FALSE(load->gameObject()->activeSelf()) << "an empty blade shows no load";
    const float smallLoad = load->localScale().x;
    LowerBlade();
    EXPECT_GT(plow->bladeDropParticles_L->particleCount(), 0) << "the lowered blade raised dust from the ground";
    // The slowdown is recognised by a top speed of 2, which proves nothing unless the dozer is
    // normally faster.
    const float originalSpeed = dozer->originalSpeed;
    ASSERT_GT(originalSpeed, 2.0f);

    Sticks(1.0f, 0.0f);
    bool slowed = false, sprayed = false;
    float halfLoad = 0.0f;
    ASSERT_TRUE(StepUntil(20.0,
                          [&] {
                              // Slowing and spraying happen only while digging, so they are
                              // recorded as they occur; by the time the blade is full they may be
                              // over.
                              slowed = slowed || (plow->digging && dozer->m_Topspeed == 2.0f);
                              sprayed = sprayed || (plow->digging && plow->digParticles[0]->isPlaying());
                              // Zero marks the sample as not yet taken, so the scale is read once,
                              // at the first check with 50 or more units on board.
                              if (plow->dirtInBlade >= 50.0f && halfLoad == 0.0f) halfLoad = load->localScale().x;
                              return plow->dirtInBlade >= plow->maxDirtInBlade;
                          }))
        << "cut " << plow->dirtInBlade << " at z " << dozer->transform()->position().z;
    EXPECT_TRUE(slowed) << "cutting caps the top speed at 2";
    EXPECT_TRUE(sprayed) << "dirt sprays from the blade while it cuts";
    EXPECT_TRUE(load->gameObject()->activeSelf());
    EXPECT_GT(halfLoad, smallLoad);
    EXPECT_GT(load->localScale().x, halfLoad) << "the load grows with the dirt in the blade";
    EXPECT_EQ(plow->dirtInBlade, 100.0f);
    int dug = 0;
    for (SimpleTerrainVoxel* v : voxels) {
        EXPECT_EQ(v->isDug, !v->gameObject()->activeSelf());
        dug += v->isDug ? 1 : 0;
    }
    EXPECT_EQ(dug, 100);
    // With no loose dirt before the reverse, the pile found afterwards must come from the drop.
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("spawnedLooseDirt").empty());

    // Reverse: the whole load comes off as one full-sized pile ahead of the blade.
    Sticks(-1.0f, 0.0f);
    // Two steps of reverse are enough to drop the load, and releasing the stick then keeps the
    // dozer near the pile.
    Step(2, kStep);
    Sticks(0.0f, 0.0f);
    EXPECT_EQ(plow->dirtInBlade, 0.0f);
    EXPECT_FALSE(load->gameObject()->activeSelf()) << "the load went with the drop";
    std::vector<PushableDirt*> piles;
    for (GameObject* o : GameObject::FindGameObjectsWithTag("spawnedLooseDirt"))
        if (auto* pile = o->GetComponent<PushableDirt>()) piles.push_back(pile);
    ASSERT_EQ(piles.size(), 1u);
    PushableDirt* pile = piles[0];
    EXPECT_EQ(pile->amountOfDirt, 100.0f);
    EXPECT_NEAR(pile->transform()->localScale().y, 1.2728f, 1e-4f) << "scale = load / capacity = 1";
    EXPECT_EQ(pile->transform()->parent(), level->transform());
    EXPECT_FALSE(pile->pickedup);
    EXPECT_FALSE(pile->used);
    // A positive dot product puts the pile on the forward side of the blade, whichever way the
    // dozer has turned.
    const Vector3 toPile = pile->transform()->position() - plow->transform()->position();
    EXPECT_GT(Vector3::Dot(toPile, dozer->transform()->forward()), 0.0f) << "dropped ahead of the blade";
    Step(25, kStep);
    EXPECT_EQ(dozer->m_Topspeed, originalSpeed);

    // Forward again: the pile goes with the blade to the hole and fills it.
    Sticks(1.0f, 0.0f);
    ASSERT_TRUE(StepUntil(20.0, [&] { return hole->completed; }))
        << "dirt in hole " << hole->dirtInHole << ", blade " << plow->dirtInBlade;
    Sticks(0.0f, 0.0f);
    EXPECT_EQ(hole->dirtInHole, 100);
    EXPECT_EQ(plow->dirtInBlade, 0.0f);
    EXPECT_FALSE(plow->loosePile);
    // The edge of the hole is at z = 9, where Ground A ends.
    EXPECT_LT(dozer->transform()->position().z, 9.0f) << "the dozer stayed out of the hole";
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

}  // namespace

// The state hash covers a plain-data cube block by its voxels' state, whether a voxel has an
// object at the moment or not.
#include <gtest/gtest.h>

#include "app/GameStateHash.h"
#include "app/Registration.h"
#include "engine/automation/StateHash.h"
#include "engine/core/Prefab.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/VoxelWaker.h"

using namespace engine;

namespace {

class VoxelFieldHashTest : public engine::testing::EngineTest {
protected:
    VoxelFieldHashTest() {
        RegisterAllComponents(engine().componentRegistry());
        engine().AddSubsystem<PhysicsWorld>();
    }
    static uint64_t Hash() {
        StateHash hash;
        HashGameState(hash);
        return hash.value();
    }
};

TEST_F(VoxelFieldHashTest, AVoxelsStateCountsNotWhetherItIsAwake) {
    auto prefab = engine().resources().Load<Prefab>("Levels/DigBigBlock");
    ASSERT_TRUE(prefab);
    ASSERT_TRUE(Instantiate(*prefab));
    Step(2, 0.02);
    CubeTerrainGenerator* block = CubeTerrainGenerator::instance.Get();
    ASSERT_TRUE(block && block->playField());
    const int voxel = 5;  // on the top layer, far from any body (there is none)
    const uint64_t untouched = Hash();

    ASSERT_NE(block->WakePlayVoxel(voxel), nullptr);
    EXPECT_EQ(Hash(), untouched) << "waking changes no state";
    block->PlayVoxel(voxel)->Dig();
    const uint64_t dug = Hash();
    EXPECT_NE(dug, untouched);

    Step(1, 0.02);  // no body near: it sleeps, dug, as plain data
    EXPECT_EQ(block->PlayVoxel(voxel), nullptr);
    EXPECT_TRUE(block->IsPlayVoxelDug(voxel));
    EXPECT_EQ(Hash(), dug);
}

}  // namespace

// The blade's height decides what it cuts, on the shipped dozer and the real physics: a block of
// two voxel layers, as the dig levels lay them (0.15 m each from 2 cm above the ground), lies
// across the dozer's way. Raised, the blade passes over it and the dozer runs into it; lowered,
// it cuts both layers; halfway, it cuts the top layer only, and the dozer rides over the low
// bottom layer that is left.
#include <gtest/gtest.h>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/PrimitiveColliders.h"
#include "game/LevelBase.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/CubePlow.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainRegistration.h"
#include "terrain/tests/DozerSticks.h"

namespace {

using namespace engine;

constexpr double kStep = 0.02;
constexpr float kLayer = 0.15f;
constexpr float kFloor = 0.02f;
constexpr float kCell = 0.4f;
constexpr float kBlockNear = 3.5f;  // z of the block's near face; the dozer starts at 0
constexpr int kAcross = 5, kAlong = 2;

enum class Pose { Raised, Halfway, Lowered };

struct HeightCase {
    const char* name;
    Pose pose;
    int topCut;  // of the 10 voxels of each layer
    int bottomCut;
    bool stopped;  // the dozer ends up against the block, else beyond it
};

class BladeHeightTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<HeightCase> {
protected:
    BladeHeightTest() {
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<PhysicsWorld>();
        RegisterEverything(engine().componentRegistry());
        RegisterTerrainComponents(engine().componentRegistry());
        level = GameObject::Create("Level")->AddComponent<LevelBase>();
    }

    GameObject* Box(const std::string& name, const std::string& tag, const Vector3& centre, const Vector3& size) {
        GameObject* o = GameObject::Create(name);
        o->SetTag(tag);
        o->transform()->SetPosition(centre);
        o->AddComponent<BoxCollider>()->SetSize(size);
        o->transform()->SetParent(level->transform(), true);
        return o;
    }

    // Puts the blade in `pose`: up is where it starts, down a push of the stick; halfway is
    // caught on its way down and held there.
    void SetPose(Pose pose, SimpleBladeControl& blade) {
        if (pose == Pose::Raised) {
            Step(100, kStep);
            ASSERT_EQ(blade.currentRotateAmount, blade.rotationMax);
            return;
        }
        Step(100, kStep);
        sticks.Set(0.0f, 1.0f);
        Step(1, kStep);
        sticks.Set(0.0f, 0.0f);
        const float half = 0.5f * (blade.rotationMin + blade.rotationMax);
        for (int i = 0; i < 200 && blade.currentRotateAmount > (pose == Pose::Halfway ? half : blade.rotationMin); ++i)
            Step(1, kStep);
        if (pose == Pose::Halfway) {
            blade.SetEnabled(false);
            ASSERT_NEAR(blade.currentRotateAmount, half, 0.5f);
        } else {
            ASSERT_EQ(blade.currentRotateAmount, blade.rotationMin);
        }
    }

    LevelBase* level = nullptr;
    DozerSticks sticks;
};

TEST_P(BladeHeightTest, CutsWhatTheBladeReachesAndTheRestStopsTheDozer) {
    const HeightCase& c = GetParam();
    Box("Ground", "GroundCollider", {0, -0.5f, 12}, {12, 1, 36});
    std::vector<SimpleTerrainVoxel*> top, bottom;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < kAcross; ++i)
            for (int k = 0; k < kAlong; ++k) {
                const Vector3 centre{kCell * (float(i) - 2.0f), kFloor + kLayer * (float(layer) + 0.5f),
                                     kBlockNear + kCell * (float(k) + 0.5f)};
                GameObject* v = Box("Voxel", "Terrain", centre, {kCell, kLayer, kCell});
                (layer == 0 ? bottom : top).push_back(v->AddComponent<SimpleTerrainVoxel>());
            }
    auto prefab = engine().resources().Load<Prefab>("Dozer");
    ASSERT_TRUE(prefab);
    GameObject* root = Instantiate(*prefab, Vector3(0, 0.75f, 0), Quaternion::Identity());
    auto* dozer = root->GetComponent<DozerController>();
    auto* plow = dynamic_cast<CubePlow*>(dozer->plowControl.Get());
    ASSERT_TRUE(plow && dozer->bladeControl);
    root->GetComponent<DozerUserControl>()->canDrive = true;
    SetPose(c.pose, *dozer->bladeControl);

    sticks.Set(1.0f, 0.0f);
    Step(int(8.0 / kStep), kStep);
    sticks.Set(0.0f, 0.0f);

    auto cut = [](const std::vector<SimpleTerrainVoxel*>& voxels) {
        int n = 0;
        for (const SimpleTerrainVoxel* v : voxels) n += v->isDug ? 1 : 0;
        return n;
    };
    EXPECT_EQ(cut(top), c.topCut);
    EXPECT_EQ(cut(bottom), c.bottomCut);
    EXPECT_EQ(plow->dirtInBlade, float(c.topCut + c.bottomCut));
    const float z = root->transform()->position().z;
    if (c.stopped) {
        // The track guards reach 1.45 m ahead of the dozer's centre.
        EXPECT_LT(z, kBlockNear - 1.3f) << "held at the block";
        EXPECT_GT(z, kBlockNear - 1.7f) << "driven up to the block";
    } else {
        EXPECT_GT(z, kBlockNear + kCell * float(kAlong)) << "through where the block was";
    }
    EXPECT_GT(root->transform()->position().y, 0.6f) << "still on its tracks";
}

INSTANTIATE_TEST_SUITE_P(Poses, BladeHeightTest,
                         ::testing::Values(HeightCase{"Raised", Pose::Raised, 0, 0, true},
                                           HeightCase{"Halfway", Pose::Halfway, 10, 0, false},
                                           HeightCase{"Lowered", Pose::Lowered, 10, 10, false}),
                         [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

}  // namespace

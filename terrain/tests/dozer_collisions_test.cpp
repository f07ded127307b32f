// The shipped dozer's solid parts on the real physics: crates it drives into, straight or while
// turning, are pushed away and never end up inside its body, between its tracks or under its
// blade, with the blade up or down.
#include <gtest/gtest.h>

#include <cmath>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "game/LevelBase.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/TerrainRegistration.h"

namespace {

using namespace engine;

constexpr double kStep = 0.02;

struct CrateCase {
    const char* name;
    Vector3 crate;  // where the crate stands, from the dozer's start
    float drive;    // the drive stick while it runs
    float turn;
    bool bladeDown;
};

class DozerCollisionsTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<CrateCase> {
protected:
    DozerCollisionsTest() {
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<PhysicsWorld>();
        RegisterEverything(engine().componentRegistry());
        RegisterTerrainComponents(engine().componentRegistry());
        level = GameObject::Create("Level")->AddComponent<LevelBase>();
        drive = CrossPlatformInput::RegisterVirtualAxis("Drive");
        turn = CrossPlatformInput::RegisterVirtualAxis("Turn");
        blade = CrossPlatformInput::RegisterVirtualAxis("PlowControl");
    }

    LevelBase* level = nullptr;
    std::shared_ptr<VirtualAxis> drive, turn, blade;
};

TEST_P(DozerCollisionsTest, CratesArePushedAndNeverEndInsideTheDozer) {
    const CrateCase& c = GetParam();
    GameObject* ground = GameObject::Create("Ground");
    ground->SetTag("GroundCollider");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({30, 1, 30});
    GameObject* crate = GameObject::Create("Crate");
    crate->SetTag("Damageable");
    crate->transform()->SetPosition(c.crate + Vector3(0, 0.4f, 0));
    crate->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>()->SetMass(60.0f);

    auto prefab = engine().resources().Load<Prefab>("Dozer");
    ASSERT_TRUE(prefab);
    GameObject* root = Instantiate(*prefab, Vector3(0, 0.75f, 0), Quaternion::Identity());
    root->GetComponent<DozerUserControl>()->canDrive = true;
    blade->Update(c.bladeDown ? 1.0f : 0.0f);
    Step(100, kStep);
    blade->Update(0.0f);

    drive->Update(c.drive);
    turn->Update(c.turn);
    const Vector3 start = crate->transform()->position();
    float deepest = -10.0f;  // how far the crate's centre got into the dozer's outline (< 0: outside)
    for (int i = 0; i < int(5.0 / kStep); ++i) {
        Step(1, kStep);
        const Vector3 local = root->transform()->InverseTransformPoint(crate->transform()->position());
        // The outline seen from above: tracks ±1.0 m, from the back of the tracks to the blade's face.
        const float inX = 1.0f - std::abs(local.x);
        const float inZ = std::min(local.z + 1.45f, 2.0f - local.z);
        if (local.y < 1.0f) deepest = std::max(deepest, std::min(inX, inZ));
    }
    drive->Update(0.0f);
    turn->Update(0.0f);
    // A crate (0.8 m) touching the outline has its centre 0.4 m outside it; allow 0.1 m of give.
    EXPECT_LT(deepest, -0.3f) << "the crate's centre came to " << deepest << " m of the dozer's outline";
    EXPECT_GT((crate->transform()->position() - start).Magnitude(), 0.5f) << "the crate was pushed";
    EXPECT_GT(root->transform()->position().y, 0.6f) << "the dozer stayed on its tracks";
}

INSTANTIATE_TEST_SUITE_P(Crates, DozerCollisionsTest,
                         ::testing::Values(CrateCase{"AheadBladeUp", {0, 0, 4}, 1.0f, 0.0f, false},
                                           CrateCase{"AheadBladeDown", {0, 0, 4}, 1.0f, 0.0f, true},
                                           CrateCase{"BesideTheBladeSpinningIn", {1.7f, 0, 1.6f}, 0.0f, 1.0f, false},
                                           CrateCase{"BesideTheArmSpinningIn", {-1.6f, 0, 1.2f}, 0.0f, -1.0f, true}),
                         [](const ::testing::TestParamInfo<CrateCase>& info) { return std::string(info.param.name); });

}  // namespace

// HardGateYard's bales dent where the dozer's blade comes near (the blade carries the
// deformers, handed to each bale by SceneDeformers) and keep the dent; a bale the blade never
// reaches stays whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/Deformable.h"
#include "terrain/Deformer.h"

namespace {

using namespace engine;

class GateYardTest : public GameTest {
protected:
    GateYardTest() {
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<PhysicsWorld>();
    }
    static float LowestAlpha(const Deformable& bale) {
        const auto& colors = bale._meshFilter->mesh()->colors();
        float lowest = 1.0f;
        for (const Color& c : colors) lowest = std::min(lowest, c.a);
        return lowest;
    }
};

TEST_F(GateYardTest, TheBladeDentsTheBaleItComesNearAndTheDentStays) {
    auto level = engine().resources().Load<Prefab>("Levels/HardGateYard");
    auto dozerTemplate = engine().resources().Load<Prefab>("Dozer");
    ASSERT_TRUE(level && dozerTemplate);
    GameObject* root = Instantiate(*level);
    GameObject* dozer = Instantiate(*dozerTemplate);
    ASSERT_TRUE(root && dozer);
    Step(2, 0.02);
    std::vector<Deformable*> bales = root->GetComponentsInChildren<Deformable>();
    ASSERT_EQ(bales.size(), 4u);
    for (Deformable* bale : bales) {
        EXPECT_EQ(bale->_deformers.size(), 3u) << "the blade's three dent points";
        EXPECT_FLOAT_EQ(LowestAlpha(*bale), 1.0f);
    }
    // Hold the blade's middle dent point a little off the first bale's side.
    const Deformer* middle = nullptr;
    for (Deformer* d : dozer->GetComponentsInChildren<Deformer>())
        if (d->gameObject()->name() == "Dent Point C") middle = d;
    ASSERT_TRUE(middle);
    Transform* first = bales.front()->transform();
    const Vector3 offset = middle->transform()->position() - dozer->transform()->position();
    const Vector3 beside = first->position() + Vector3(-0.75f, 0, 0);
    dozer->GetComponent<Rigidbody>()->SetIsKinematic(true);
    dozer->transform()->SetPosition(beside - offset);
    Step(30, 0.02);
    const float dented = LowestAlpha(*bales.front());
    EXPECT_LT(dented, 0.9f) << "the near side of the bale sinks in";
    EXPECT_FLOAT_EQ(LowestAlpha(*bales.back()), 1.0f) << "the far bale is out of reach";

    dozer->transform()->SetPosition(Vector3(-4, 1, 0));  // away again
    Step(30, 0.02);
    EXPECT_FLOAT_EQ(LowestAlpha(*bales.front()), dented) << "a bale's dent does not recover";
}

}  // namespace

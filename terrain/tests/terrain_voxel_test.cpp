// A voxel's renderer is shown exactly when (visibleOverride && !isDug) || isVisible, after
// every kind of change, with no per-frame update of the voxel.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldWriter.h"
#include "engine/core/Prefab.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/TerrainRegistration.h"
#include "terrain/TerrainVoxel.h"

using namespace engine;

namespace {

// Starts an engine with physics, render and terrain types registered, so that a voxel can stand
// beside a real renderer and collider. The tests change a voxel through its methods, by field name
// or by direct writes, then compare the renderer's enabled flag with what the voxel says it should
// show.
class TerrainVoxelTest : public engine::testing::EngineTest {
protected:
    TerrainVoxelTest() {
        engine().AddSubsystem<PhysicsWorld>();
        RegisterPhysicsComponents(engine().componentRegistry());
        RegisterRenderComponents(engine().componentRegistry());
        RegisterTerrainComponents(engine().componentRegistry());
    }
    // A started voxel with the given state, set through its setters.
    TerrainVoxel* MakeVoxel(bool visible, bool overridden, bool dug) {
        GameObject* o = GameObject::Create("Voxel");
        o->AddComponent<MeshRenderer>();
        o->AddComponent<BoxCollider>();
        auto* voxel = o->AddComponent<TerrainVoxel>();
        // The step lets Start run before the setters are called, so the cases begin from a started
        // voxel. Dig comes last because a dug voxel is expected to stay hidden after
        // SetVisible(true).
        Step();
        voxel->SetVisible(visible);
        voxel->OverrideVisibility(overridden);
        if (dug) voxel->Dig();
        return voxel;
    }
    // Reads the renderer itself and not ShouldShow(), so a test can tell a wrong decision from a
    // right one that never reached the renderer. It needs a voxel whose mainRenderer is set.
    static bool Shown(const TerrainVoxel& voxel) { return voxel.mainRenderer->enabled(); }
};

// Each case gets a voxel of its own, and the change is checked twice: before another frame runs,
// so a late update cannot pass, and after one, so nothing in the frame may undo it.
TEST_F(TerrainVoxelTest, RendererFollowsEveryChangeAtOnceAndAtTheEndOfTheFrame) {
    struct Start {
        bool visible, overridden, dug;
    };
    // A few test cases, their fields in the order they read; their size does not matter.
    // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
    struct Case {
        const char* what;
        Start start;
        std::function<void(TerrainVoxel&)> change;
        bool shown;
    };
    const Case cases[] = {
        {"Dig a shown voxel", {true, false, false}, [](TerrainVoxel& v) { v.Dig(); }, false},
        {"Dig a forced voxel", {false, true, false}, [](TerrainVoxel& v) { v.Dig(); }, false},
        {"Dig an undiggable voxel",
         {true, false, false},
         [](TerrainVoxel& v) {
             // Set as part of the change, after a normal start, so Dig() must look at the flag
             // when it is called. The voxel then stays shown.
             v.unDiggable = true;
             v.Dig();
         },
         true},
        {"Fill a dug voxel", {true, false, true}, [](TerrainVoxel& v) { v.Fill(); }, true},
        {"SetVisible(true)", {false, false, false}, [](TerrainVoxel& v) { v.SetVisible(true); }, true},
        {"SetVisible(false)", {true, false, false}, [](TerrainVoxel& v) { v.SetVisible(false); }, false},
        {"SetVisible(true) on a dug voxel", {false, false, true}, [](TerrainVoxel& v) { v.SetVisible(true); }, false},
        {"OverrideVisibility(true)", {false, false, false}, [](TerrainVoxel& v) { v.OverrideVisibility(true); }, true},
        {"OverrideVisibility(true) on a dug voxel",
         {false, false, true},
         [](TerrainVoxel& v) { v.OverrideVisibility(true); },
         false},
        {"OverrideVisibility(false)",
         {false, true, false},
         [](TerrainVoxel& v) { v.OverrideVisibility(false); },
         false},
        {"OverrideVisibility(false) on a visible voxel",
         {true, true, false},
         [](TerrainVoxel& v) { v.OverrideVisibility(false); },
         true},
        {"field written by name",
         {true, false, false},
         [](TerrainVoxel& v) { ASSERT_TRUE(WriteField(v, "isVisible", Vector4(0, 0, 0, 0))); },
         false},
        {"fields written directly, then ApplyVisibility",
         {false, false, false},
         [](TerrainVoxel& v) {
             // A direct write goes past the setters, so ApplyVisibility() has to carry it to the
             // renderer. The case above writes by name and makes no such call, yet expects the
             // same immediate effect.
             v.visibleOverride = true;
             v.ApplyVisibility();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainVoxel* voxel = MakeVoxel(c.start.visible, c.start.overridden, c.start.dug);
        // A start state that already disagrees with its renderer would make the later checks
        // meaningless, so this ends the whole test, remaining cases included.
        ASSERT_EQ(Shown(*voxel), voxel->ShouldShow()) << "before the change";
        c.change(*voxel);
        EXPECT_EQ(voxel->ShouldShow(), c.shown);
        EXPECT_EQ(Shown(*voxel), c.shown) << "at once";
        Step();
        EXPECT_EQ(Shown(*voxel), c.shown) << "after a frame";
        Destroy(voxel->gameObject());
    }
}

TEST_F(TerrainVoxelTest, StartAppliesTheStateAVoxelWasMadeWith) {
    // From a template whose renderer is on: the loaded fields decide at Start.
    auto prefab = Prefab::FromJson(nlohmann::json::parse(R"({"name": "Voxel", "components": [
        {"type": "MeshRenderer"}, {"type": "BoxCollider"},
        {"type": "TerrainVoxel", "isVisible": false, "visibleOverride": false}]})"));
    GameObject* hidden = Instantiate(*prefab);
    ASSERT_NE(hidden, nullptr);
    // Set directly on an inactive voxel, which starts only when activated much later.
    GameObject* waiting = Instantiate(*prefab);
    // Deactivated before the first step, so Start has not run when the field is written. The write
    // makes no ApplyVisibility() call, which leaves Start to apply it.
    waiting->SetActive(false);
    auto* late = waiting->GetComponent<TerrainVoxel>();
    late->visibleOverride = true;
    Step(30);
    EXPECT_FALSE(Shown(*hidden->GetComponent<TerrainVoxel>()));
    waiting->SetActive(true);
    Step();
    // Override on, not dug and isVisible false gives (true && !false) || false, so the renderer
    // must be on after the late Start.
    EXPECT_TRUE(Shown(*late));

    // No per-frame callback: the engine leaves voxels out of its update loops.
    EXPECT_EQ(late->FrameCallbacks(), 0u);
}

}  // namespace

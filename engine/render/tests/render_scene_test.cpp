// What the render scene hands the backend: culling, instancing, voxel cells kept in step
// with their renderers. No GPU involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Terrain.h"
#include "engine/render/Texture.h"
#include "engine/render/VoxelCells.h"
#include "engine/render/VoxelGrid.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

class RenderSceneTest : public engine::testing::EngineTest {
protected:
    RenderSceneTest() {
        GameObject* object = GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        camera = object->AddComponent<Camera>();
        material = Material::Create(ShaderKind::Lit, Color(0.6f, 0.4f, 0.2f));
    }
    MeshRenderer* Cube(const Vector3& position, bool voxel = false, const std::shared_ptr<Material>& m = nullptr) {
        GameObject* object = GameObject::Create("Cube");
        object->transform()->SetPosition(position);
        object->AddComponent<MeshFilter>()->meshName = "Cube";
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(m ? m : material);
        renderer->SetVoxel(voxel);
        return renderer;
    }
    int Instances(const CameraPass& pass) {
        int n = 0;
        for (const DrawBatch& b : pass.opaque) n += int(b.instanceCount);
        return n;
    }

    Camera* camera = nullptr;
    std::shared_ptr<Material> material;
    RenderScene scene;
    RenderFrame frame;
};

TEST_F(RenderSceneTest, ObjectsOutsideTheViewAreCulled) {
    Cube({0, 0, 10});    // in front
    Cube({0, 0, -10});   // behind the camera
    Cube({80, 0, 10});   // far to the side
    Cube({0, 0, 2000});  // beyond the far plane
    scene.BuildFrame(frame);
    ASSERT_EQ(frame.passes.size(), 1u);
    ASSERT_EQ(frame.passes[0].opaque.size(), 1u);
    ASSERT_EQ(frame.passes[0].opaque[0].instanceCount, 1u);
    const auto& drawn = frame.instances[frame.passes[0].opaque[0].firstInstance].model;
    EXPECT_EQ(drawn.GetPosition(), Vector3(0, 0, 10));
    EXPECT_EQ(scene.counters().renderersCulled, 3);

    // Turning the camera round brings the one behind into view instead.
    camera->transform()->SetEulerAngles({0, 180, 0});
    scene.BuildFrame(frame);
    ASSERT_EQ(Instances(frame.passes[0]), 1);
    EXPECT_EQ(frame.instances[frame.passes[0].opaque[0].firstInstance].model.GetPosition(), Vector3(0, 0, -10));
}

TEST_F(RenderSceneTest, RepeatedMeshAndMaterialDrawAsOneInstancedBatch) {
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 10; ++col) Cube({float(col) * 0.6f - 3.0f, 0.2f, 10.0f + float(row) * 1.3f});
    auto other = Material::Create(ShaderKind::Lit, Color::Red());
    Cube({0, 3, 10}, false, other);
    scene.BuildFrame(frame);
    ASSERT_EQ(frame.passes[0].opaque.size(), 2u);
    EXPECT_EQ(Instances(frame.passes[0]), 51);
    const auto& batches = frame.passes[0].opaque;
    EXPECT_TRUE((batches[0].instanceCount == 50 && batches[1].instanceCount == 1) ||
                (batches[0].instanceCount == 1 && batches[1].instanceCount == 50));
}

TEST_F(RenderSceneTest, OpaqueDrawsTheVoxelGroundCannotHideGoBeforeItTheGroundUnderItAfter) {
    // Looking down on a row of voxels (one chunk) and a second row a chunk farther on.
    camera->transform()->SetPosition({1.5f, 4.0f, 0.0f});
    camera->transform()->SetEulerAngles({30, 0, 0});
    const auto far = Material::Create(ShaderKind::Lit, Color(0.2f, 0.3f, 0.4f));
    for (int x = 0; x < 4; ++x) {
        Cube({float(x), 0, 10}, true);
        Cube({float(x), 0, float(VoxelGrid::kChunkZ) + 10.0f}, true, far);
    }
    Cube({1.5f, 0.0f, 60.0f});  // behind both rows
    Cube({1.5f, 0.4f, 10.0f});  // sunk into the near row, reaching no farther than it
    Cube({1.5f, 0.0f, 5.0f});   // in front of the voxels
    // The level's ground under the voxels: nearer the eye than anything, yet hidden where they stand.
    MeshRenderer* ground = Cube({1.5f, -1.0f, 30.0f}, false, Material::Create(ShaderKind::Lit, Color::Green()));
    ground->transform()->SetLocalScale({20.0f, 1.0f, 60.0f});
    scene.BuildFrame(frame);

    const CameraPass& pass = frame.passes.at(0);
    std::vector<std::string> drawn;  // each instance in drawing order
    for (const DrawBatch& batch : pass.opaque)
        for (uint32_t i = 0; i < batch.instanceCount; ++i) {
            const Vector3 p = frame.instances[batch.firstInstance + i].model.GetPosition();
            if (batch.mesh->name == "VoxelChunk")
                drawn.push_back(batch.material->color() == far->color() ? "far chunk" : "near chunk");
            else if (batch.material != material.get())
                drawn.push_back("ground");
            else
                drawn.push_back("cube z=" + std::to_string(int(p.z)));
        }
    const std::vector<std::string> expected = {"cube z=5",  "cube z=10", "near chunk",
                                               "far chunk", "ground",    "cube z=60"};
    EXPECT_EQ(drawn, expected);
    // The backend hands over everything up to the last chunk first.
    ASSERT_GE(pass.earlyDraws, 1u);
    EXPECT_EQ(pass.opaque[pass.earlyDraws - 1].mesh->name, "VoxelChunk");
    EXPECT_NE(pass.opaque[pass.earlyDraws].mesh->name, "VoxelChunk");
}

TEST_F(RenderSceneTest, EachDrawKnowsHowFarItsFarthestPointLies) {
    // Unit cubes: the far corner of one centred at (0, 0, z) is sqrt(0.5² + 0.5² + (z + 0.5)²) away.
    auto other = Material::Create(ShaderKind::Lit, Color::Red());
    Cube({0, 0, 5});
    Cube({0, 0, 9});  // one batch with the cube at 5: the farther decides
    Cube({0, 0, 3}, false, other);
    for (int x = 0; x < 2; ++x) Cube({float(x), 0, 20}, true);  // a voxel chunk
    scene.BuildFrame(frame);
    const CameraPass& pass = frame.passes.at(0);
    ASSERT_EQ(pass.opaque.size(), 3u);
    auto corner = [](float x, float z) { return std::sqrt(x * x + 0.25f + z * z); };
    for (const DrawBatch& batch : pass.opaque) {
        const float expected = batch.mesh->name == "VoxelChunk" ? corner(1.5f, 20.5f)
                               : batch.material == other.get()  ? corner(0.5f, 3.5f)
                                                                : corner(0.5f, 9.5f);
        EXPECT_NEAR(batch.farthest, expected, 1e-3f) << batch.mesh->name;
    }
}

TEST_F(RenderSceneTest, VoxelRenderersFeedTheGridAndFollowTheirRenderers) {
    std::vector<MeshRenderer*> cubes;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) cubes.push_back(Cube({float(x), 0.0f, float(z) + 8.0f}, true));
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().voxelsInGrid, 16);
    EXPECT_EQ(Instances(frame.passes[0]), 1);  // one chunk mesh, no cubes of their own
    EXPECT_EQ(scene.VoxelsIn(nullptr)->BuiltFaceCount(), 16 * 2 + 16);
    const uint64_t builds = scene.VoxelsIn(nullptr)->chunks().begin()->second.buildCount;

    // Nothing changed: nothing rebuilt.
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().chunksRebuilt, 0);
    EXPECT_EQ(scene.VoxelsIn(nullptr)->chunks().begin()->second.buildCount, builds);

    // Switching a renderer off hides its cell; a re-textured renderer changes its cell's look.
    cubes[0]->SetEnabled(false);
    auto clay = Material::Create(ShaderKind::Lit, Color(0.8f, 0.3f, 0.2f));
    cubes[5]->SetSharedMaterial(clay);
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().voxelsInGrid, 15);
    EXPECT_EQ(scene.counters().chunksRebuilt, 1);
    EXPECT_EQ(scene.VoxelsIn(nullptr)->GetMaterial({0, 0, 8}), nullptr);
    EXPECT_TRUE(scene.VoxelsIn(nullptr)->GetMaterial({1, 0, 9})->SameLook(*clay));
    EXPECT_EQ(Instances(frame.passes[0]), 2);  // one chunk, two materials

    // Changing the shared material in place (a texture scroll) reaches the chunk's look.
    clay->SetMainTextureOffset({0.5f, 0.0f});
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.VoxelsIn(nullptr)->GetMaterial({1, 0, 9})->mainTextureOffset().x, 0.5f);

    // A cube pushed off the grid is drawn on its own; back on the grid it rejoins.
    cubes[15]->transform()->SetPosition({3.3f, 0.4f, 11.2f});
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().voxelsInGrid, 14);
    EXPECT_EQ(Instances(frame.passes[0]), 3);
    cubes[15]->transform()->SetPosition({3, 0, 11});
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().voxelsInGrid, 15);
}

TEST_F(RenderSceneTest, VoxelChunksBelongToTheirParentAndMoveWithIt) {
    GameObject* level = GameObject::Create("Level");
    level->transform()->SetPosition({0.25f, -2.3f, 0.0f});  // off the whole metres of the world
    std::vector<MeshRenderer*> cubes;
    for (int x = 0; x < 4; ++x) {
        cubes.push_back(Cube({}, true));
        cubes.back()->transform()->SetParent(level->transform(), false);
        cubes.back()->transform()->SetLocalPosition({float(x), 0.0f, 10.0f});
    }
    Cube({0, 0, 12}, true);  // a root voxel: a grid of its own, in world space
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().voxelsInGrid, 5);
    ASSERT_NE(scene.VoxelsIn(level->transform()), nullptr);
    EXPECT_EQ(scene.VoxelsIn(level->transform())->BuiltFaceCount(), 4 * 4 + 2);
    const Mesh* levelChunk = scene.VoxelsIn(level->transform())->chunks().begin()->second.mesh.get();
    auto chunkModel = [&]() -> std::optional<Vector3> {
        for (const DrawBatch& b : frame.passes[0].opaque)
            if (b.mesh == levelChunk) return frame.instances[b.firstInstance].model.GetPosition();
        return std::nullopt;
    };
    ASSERT_EQ(chunkModel(), Vector3(0.25f, -2.3f, 0.0f));

    // The parent drops: its chunk is drawn where it is now, with no rebuild and no cube of its own.
    level->transform()->SetPosition({0.25f, -1.7f, 0.0f});
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().chunksRebuilt, 0);
    EXPECT_EQ(scene.counters().voxelsInGrid, 5);
    EXPECT_EQ(chunkModel(), Vector3(0.25f, -1.7f, 0.0f));

    // A voxel moving in its parent's space leaves the grid; the others stay.
    cubes[3]->transform()->SetLocalPosition({3.0f, 0.5f, 10.0f});
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.counters().voxelsInGrid, 4);
    // Destroying the parent takes its grid with it.
    const Transform* levelSpace = level->transform();
    Destroy(level);
    Step();
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.VoxelsIn(levelSpace), nullptr);
    EXPECT_EQ(scene.counters().voxelsInGrid, 1);
}

// Only changed renderers are looked at each frame: every kind of change must still reach the
// grid, which is checked cell by cell after each edit.
TEST_F(RenderSceneTest, EveryKindOfVoxelChangeReachesTheGrid) {
    GameObject* level = GameObject::Create("Level");
    level->transform()->SetPosition({0.0f, 0.0f, 8.0f});
    std::vector<MeshRenderer*> cubes;
    for (int x = 0; x < 4; ++x) cubes.push_back(Cube({float(x), 0.0f, 8.0f}, true));
    GameObject* stray = Cube({9.0f, 0.0f, 8.0f}, true)->gameObject();
    scene.BuildFrame(frame);
    auto clay = Material::Create(ShaderKind::Lit, Color(0.8f, 0.3f, 0.2f));
    GameObject* late = nullptr;

    struct Edit {
        const char* what;
        std::function<void()> change;
        int rootVoxels;                         // cells in the world-space grid
        int levelVoxels;                        // cells in the level's grid
        std::vector<Vector3Int> filled, empty;  // world-grid cells that must be held / free
    };
    const std::vector<Edit> edits = {
        {"nothing changed", [] {}, 5, 0, {{0, 0, 8}, {3, 0, 8}, {9, 0, 8}}, {}},
        {"moved to another cell",
         [&] {
             cubes[1]->transform()->SetPosition({1.0f, 1.0f, 8.0f});
         },
         5,
         0,
         {{1, 1, 8}},
         {{1, 0, 8}}},
        {"re-parented, keeping its world place",
         [&] { cubes[2]->transform()->SetParent(level->transform(), true); },
         4,
         1,
         {},
         {{2, 0, 8}}},
        {"back at the root", [&] { cubes[2]->transform()->SetParent(nullptr, true); }, 5, 0, {{2, 0, 8}}, {}},
        {"deactivated", [&] { cubes[0]->gameObject()->SetActive(false); }, 4, 0, {}, {{0, 0, 8}}},
        {"reactivated", [&] { cubes[0]->gameObject()->SetActive(true); }, 5, 0, {{0, 0, 8}}, {}},
        {"destroyed", [&] { Destroy(stray); }, 4, 0, {}, {{9, 0, 8}}},
        {"voxel flag cleared", [&] { cubes[3]->SetVoxel(false); }, 3, 0, {}, {{3, 0, 8}}},
        {"voxel flag set again", [&] { cubes[3]->SetVoxel(true); }, 4, 0, {{3, 0, 8}}, {}},
        {"own material copy recoloured",
         [&] { cubes[3]->material()->SetColor(Color(0.1f, 0.9f, 0.1f)); },
         4,
         0,
         {},
         {}},
        {"shared material swapped", [&] { cubes[0]->SetSharedMaterial(clay); }, 4, 0, {}, {}},
        // Two voxels on one cell: the second is drawn alone, and takes the cell once it is free.
        {"a second voxel on a taken cell",
         [&] {
             late = Cube({2.0f, 0.0f, 8.0f}, true)->gameObject();
         },
         4,
         0,
         {{2, 0, 8}},
         {}},
        {"the first one leaves",
         [&] {
             cubes[2]->transform()->SetPosition({2.0f, 2.0f, 8.0f});
         },
         5,
         0,
         {{2, 0, 8}, {2, 2, 8}},
         {}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.change();
        Step();
        scene.BuildFrame(frame);
        scene.BuildFrame(frame);  // a voxel that lost a cell clash may take the cell a frame later
        const VoxelGrid* root = scene.VoxelsIn(nullptr);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(scene.counters().voxelsInGrid, edit.rootVoxels + edit.levelVoxels);
        EXPECT_EQ(scene.VoxelsIn(level->transform()) != nullptr, edit.levelVoxels > 0);
        for (const Vector3Int& cell : edit.filled) EXPECT_NE(root->GetMaterial(cell), nullptr);
        for (const Vector3Int& cell : edit.empty) EXPECT_EQ(root->GetMaterial(cell), nullptr);
        // Every voxel at the root shows its own renderer's look in its cell.
        for (MeshRenderer* r : cubes) {
            if (!r->gameObject()->activeInHierarchy() || !r->voxel() || r->transform()->parent()) continue;
            const Vector3 p = r->transform()->position();
            const Material* look = root->GetMaterial({int(p.x), int(p.y), int(p.z)});
            ASSERT_NE(look, nullptr);
            EXPECT_TRUE(look->SameLook(*r->sharedMaterial()));
        }
    }
    EXPECT_TRUE(late->GetComponent<MeshRenderer>()->voxelState.inGrid);
}

// Cells without objects share a grid with voxel renderers: a renderer taking a cell wins, and
// a cell handed either way is drawn in the same frame, without a rebuild when its look stays.
TEST_F(RenderSceneTest, PlainCellsAndVoxelRenderersHandCellsOverWithoutAGap) {
    GameObject* level = GameObject::Create("Level");
    level->transform()->SetPosition({0.5f, 0.0f, 8.0f});
    auto* cells = level->AddComponent<VoxelCells>();
    cells->SetBox({0, -1, 0}, {4, 2, 1});
    for (int x = 0; x < 4; ++x) cells->SetCell({x, 0, 0}, material);
    const auto clay = Material::Create(ShaderKind::Lit, Color(0.8f, 0.3f, 0.2f));
    scene.BuildFrame(frame);
    ASSERT_NE(scene.VoxelsIn(level->transform()), nullptr);
    EXPECT_EQ(scene.counters().plainCellsInGrid, 4);
    EXPECT_EQ(scene.VoxelsIn(level->transform())->BuiltFaceCount(), 4 * 4 + 2);

    MeshRenderer* woken = nullptr;
    auto wake = [&](const std::shared_ptr<Material>& look) {
        woken = Cube({}, true, look);
        woken->transform()->SetParent(level->transform(), false);
        woken->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
    };
    const Vector3Int cell{1, 0, 0};
    struct Edit {
        const char* what;
        std::function<void()> change;
        const Material* look;  // what cell (1, 0, 0) shows after the frame (null: empty)
        int renderers;         // cells held by renderers
        bool rebuilt;          // the chunk was rebuilt
    };
    const std::vector<Edit> edits = {
        {"a frame without changes", [] {}, material.get(), 0, false},
        {"a voxel wakes on its cell",
         [&] {
             cells->ClearCell(cell);
             wake(material);
         },
         material.get(), 1, false},
        {"it sleeps again",
         [&] {
             cells->SetCell(cell, material);
             DestroyImmediate(woken->gameObject());
         },
         material.get(), 0, false},
        {"a renderer of another look takes the cell", [&] { wake(clay); }, clay.get(), 1, true},
        {"it is switched off: the plain cell shows", [&] { woken->SetEnabled(false); }, material.get(), 0, true},
        {"on again, then the plain cell is cleared under it",
         [&] {
             woken->SetEnabled(true);
             cells->ClearCell(cell);
         },
         clay.get(), 1, true},
        {"it goes: nothing is left", [&] { DestroyImmediate(woken->gameObject()); }, nullptr, 0, true},
        {"a hidden plain cell", [&] { cells->SetCell(cell, material, false); }, material.get(), 0, true},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.change();
        scene.BuildFrame(frame);
        const VoxelGrid* grid = scene.VoxelsIn(level->transform());
        ASSERT_NE(grid, nullptr);
        const Material* shown = grid->GetMaterial(cell);
        EXPECT_EQ(shown != nullptr, edit.look != nullptr);
        if (shown && edit.look) EXPECT_TRUE(shown->SameLook(*edit.look));
        EXPECT_EQ(scene.counters().voxelsInGrid, edit.renderers);
        EXPECT_EQ(scene.counters().chunksRebuilt > 0, edit.rebuilt);
    }
    EXPECT_FALSE(scene.VoxelsIn(level->transform())->IsVisible(cell));

    // Switched off with their object, the cells leave the grid; back on, they return.
    level->SetActive(false);
    scene.BuildFrame(frame);
    EXPECT_EQ(scene.VoxelsIn(level->transform()), nullptr);
    level->SetActive(true);
    scene.BuildFrame(frame);
    ASSERT_NE(scene.VoxelsIn(level->transform()), nullptr);
    EXPECT_EQ(scene.VoxelsIn(level->transform())->BuiltFaceCount(), 4 * 3 + 2 * 2);  // three apart: 1 hidden
    EXPECT_EQ(scene.counters().plainCellsInGrid, 4);
}

TEST_F(RenderSceneTest, SceneFilesCreateRenderComponentsWithMaterialsAndTextures) {
    RegisterRenderComponents(engine().componentRegistry());
    ASSERT_TRUE(engine().scenes().LoadBuildList());
    ASSERT_TRUE(engine().scenes().LoadSceneNow("RenderDemo")) << ::testing::PrintToString(log.Lines());
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject()->name(), "Main Camera");
    GameObject* voxel = GameObject::Find("Voxel Field/Voxel 0_2_0");
    ASSERT_NE(voxel, nullptr);
    auto* renderer = voxel->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->voxel());
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    ASSERT_NE(renderer->sharedMaterial()->mainTexture(), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->mainTexture()->width(), 64);
    EXPECT_EQ(renderer->mesh(), Mesh::GetPrimitive("cube").get());
    scene.BuildFrame(frame);
    EXPECT_GT(scene.counters().voxelsInGrid, 1000);
    ASSERT_NE(scene.VoxelsIn(voxel->transform()->parent()), nullptr);
    EXPECT_EQ(scene.VoxelsIn(voxel->transform()->parent())->materialCount(), 3);  // three soil layers
}

TEST(MaterialDecode, FieldsAndErrors) {
    std::string error;
    auto m = Material::Decode(R"({"shader": "transparent", "color": [1, 0.5, 0.25, 0.5], "mainTexture": "Textures/X",
                                  "mainTextureOffset": [0.1, 0.2], "mainTextureScale": [2, 3]})",
                              "m.material.json", error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->shader(), ShaderKind::Transparent);
    EXPECT_TRUE(m->isTransparent());
    EXPECT_EQ(m->color(), Color(1, 0.5f, 0.25f, 0.5f));
    EXPECT_EQ(m->mainTexturePath(), "Textures/X");
    EXPECT_EQ(m->mainTextureScale(), Vector2(2, 3));
    for (const char* bad : {R"({"shader": "Glass"})", R"({"color": "red"})", "[1, 2]", "not json"}) {
        error.clear();
        EXPECT_EQ(Material::Decode(bad, "bad.material.json", error), nullptr) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // Every change moves the version that cached draws compare.
    const uint64_t version = m->version();
    m->SetMainTextureOffset({0.3f, 0.2f});
    EXPECT_GT(m->version(), version);
}

}  // namespace

namespace {

TEST(TerrainEdits, HeightsAndWeightsRebuildOnceWhenNextDrawn) {
    engine::testing::HeadlessEngine headless;
    auto* terrain = GameObject::Create("Terrain")->AddComponent<Terrain>();
    terrain->SetResolution(5);
    terrain->SetSize({8, 10, 8});
    const int builds = terrain->buildCount();
    ASSERT_EQ(terrain->mesh()->vertices().size(), 25u);
    EXPECT_EQ(terrain->buildCount(), builds + 1);

    terrain->SetHeight(1, 1, 0.5f);
    terrain->SetHeights(2, 1, 2, {0.5f, 0.5f, 0.25f, 0.25f});
    terrain->SetWeights(4, 4, {0.0f, 2.0f});
    EXPECT_TRUE(terrain->rebuildPending());
    EXPECT_EQ(terrain->buildCount(), builds + 1);  // edits only mark it
    const Mesh& mesh = *terrain->mesh();
    EXPECT_EQ(terrain->buildCount(), builds + 2);
    terrain->mesh();
    EXPECT_EQ(terrain->buildCount(), builds + 2);  // nothing new: no rebuild

    EXPECT_FLOAT_EQ(mesh.vertices()[1 * 5 + 1].y, 5.0f);
    EXPECT_FLOAT_EQ(mesh.vertices()[2 * 5 + 3].y, 2.5f);
    EXPECT_EQ(mesh.colors()[24], Color(0, 1, 0, 0));  // weights normalised
    EXPECT_EQ(mesh.colors()[0], Color(1, 0, 0, 0));   // layer 0 by default
    // Halfway between grid points (2, 1) = 5 m and (2, 2) = 2.5 m (grid points are 2 m apart).
    EXPECT_NEAR(terrain->SampleHeight({4.0f, 0.0f, 3.0f}), 3.75f, 1e-4f);
    EXPECT_NEAR(terrain->SampleHeight({2.0f, 0.0f, 2.0f}), 5.0f, 1e-4f);
    // Outside the grid clamps to the edge.
    EXPECT_NEAR(terrain->SampleHeight({-50.0f, 0.0f, -50.0f}), 0.0f, 1e-4f);
}

}  // namespace

namespace {

// Small spheres cast through a coarser sphere; one many texels wide keeps its own outline.
TEST_F(RenderSceneTest, SmallSpheresCastThroughACoarserSphere) {
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>()->shadows = LightShadows::Soft;
    auto sphere = [&](const Vector3& position, float size) {
        GameObject* object = GameObject::Create("Sphere");
        object->transform()->SetPosition(position);
        object->transform()->SetLocalScale({size, size * 0.6f, size});
        object->AddComponent<MeshFilter>()->meshName = "Sphere";
        object->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    };
    const Mesh* full = Mesh::GetPrimitive("Sphere").get();
    auto casterTriangles = [&] {
        std::vector<size_t> counts;
        for (const DrawBatch& b : frame.passes.at(0).shadow.casters) counts.push_back(b.mesh->triangles().size() / 3);
        std::sort(counts.begin(), counts.end());
        return counts;
    };
    sphere({0, 0, 8}, 0.7f);  // a dirt mound, a few texels across
    scene.BuildFrame(frame);
    ASSERT_TRUE(frame.passes.at(0).shadow.enabled);
    const std::vector<size_t> mound = casterTriangles();
    ASSERT_EQ(mound.size(), 1u);
    EXPECT_LT(mound[0] * 3, full->triangles().size() / 3);
    EXPECT_EQ(frame.passes[0].opaque.at(0).mesh, full);  // the view draws the round one

    sphere({0, 0, 12}, 12.0f);  // a dome hundreds of texels across
    scene.BuildFrame(frame);
    const std::vector<size_t> both = casterTriangles();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], mound[0]);
    EXPECT_EQ(both[1], full->triangles().size() / 3);
}

// The quality switch turns the sun's shadows off (and on again) whatever the distance.
TEST_F(RenderSceneTest, TheShadowsSwitchTurnsTheSunsShadowPassOff) {
    RegisterRenderComponents(engine().componentRegistry());
    ASSERT_TRUE(engine().scenes().LoadBuildList());
    ASSERT_TRUE(engine().scenes().LoadSceneNow("RenderDemo")) << ::testing::PrintToString(log.Lines());
    QualitySettings& quality = Application::quality();
    auto mainPassHasShadows = [&] {
        scene.BuildFrame(frame);
        for (const CameraPass& pass : frame.passes)
            if (pass.shadow.enabled) return true;
        return false;
    };
    ASSERT_TRUE(mainPassHasShadows()) << "the demo's sun casts shadows";
    quality.shadows = false;
    EXPECT_FALSE(mainPassHasShadows());
    quality.shadows = true;
    EXPECT_TRUE(mainPassHasShadows());
}

}  // namespace

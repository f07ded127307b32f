// The cube terrain generator on a headless engine with physics: grid layout and bedrock from a
// terrain file, truncated counts, short arrays, bad files, saves after digging, and a hidden
// target grid that costs no physics or drawing.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainFile.h"
#include "terrain/TerrainRegistration.h"

using namespace engine;

namespace {

// Checks how terrain XML becomes a play grid with bedrock, a target grid and loose piles, and how
// their state is written back. The fixture puts a sample file into a temporary asset folder,
// starts a headless engine on it and registers the component types; MakeGenerator then wires up
// small templates, activates the generator and steps once so that it loads. Two tests instead fill
// terrainData by hand and call GenerateGrid, and one checks the count arithmetic without an
// engine. Results are read from the voxels, the log or the saved file, which is compared with
// sample texts read by DataFile.
std::string DataFile(const std::string& name) {
    return engine::ReadTextFile(engine::testing::ProjectAssetsPath().parent_path() / "terrain/tests/data" / name)
        .value_or("");
}

class CubeTerrainGeneratorTest : public ::testing::Test {
protected:
    // Declared before the engine and therefore destroyed after it, so the folder object outlives
    // the engine that was started on its path.
    engine::testing::TempDir assets{"terrain-assets"};
    // Held by pointer because it can only be made in SetUp, once the folder has its content.
    std::unique_ptr<engine::testing::HeadlessEngine> headless;
    engine::testing::LogCapture log;
    CubeTerrainGenerator* generator = nullptr;
    Transform* origin = nullptr;
    Transform* editorOrigin = nullptr;

    // The sample is on disk before the engine starts. The component types are registered here
    // because the templates in MakeGenerator name their components by type.
    void SetUp() override {
        std::filesystem::create_directories(assets / "StreamingAssets");
        WriteTerrain("Sample_3x2x2", DataFile("Sample_3x2x2.xml"));
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        ComponentRegistry& registry = headless->engine().componentRegistry();
        RegisterPhysicsComponents(registry);
        RegisterRenderComponents(registry);
        RegisterTerrainComponents(registry);
        headless->engine().AddSubsystem<PhysicsWorld>();
    }
    // `name` has no extension, the same form in which the generator is given its file names.
    void WriteTerrain(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteFileAtomically(assets / "StreamingAssets" / (name + ".xml"), text));
    }
    // A generator with small templates; Start runs on the next step.
    void MakeGenerator(const std::string& file) {
        GameObject* object = GameObject::Create("Terrain");
        // Inactive until the origins, templates and file names are set, so that no start-up code
        // can run on half-filled fields.
        object->SetActive(false);
        generator = object->AddComponent<CubeTerrainGenerator>();
        origin = GameObject::Create("Origin")->transform();
        editorOrigin = GameObject::Create("EditorOrigin")->transform();
        generator->terrainOriginPoint = origin;
        generator->editorTerrainOriginPoint = editorOrigin;
        generator->terrainObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(R"({"name": "Voxel", "components": [
            {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}, {"type": "BoxCollider"},
            {"type": "TerrainVoxel"}]})")));
        // The template carries an index of its own, 99, which no voxel of these small grids can
        // have, so a test can tell whether the generator overwrote it.
        generator->bedrockObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(
            R"({"name": "Bedrock", "components": [{"type": "BoxCollider"}, {"type": "TerrainVoxel", "myIndex": 99}]})")));
        // The tag matters: tests find the piles by it, and a save collects objects that carry it.
        generator->looseDirtOjbectPrefab.Set(
            Prefab::FromJson(nlohmann::json::parse(R"({"name": "Pile", "tag": "looseDirt"})")));
        generator->currentTerrainFilename = file;
        // Saves go to a name other than that of the loaded file, so the sample stays intact for
        // later loads and comparisons.
        generator->filename = "Saved";
        object->SetActive(true);
        headless->Step();
    }
    // An unreadable file records a failure with the reader's message and gives an empty optional,
    // so callers still have to check before they use it.
    std::optional<TerrainData> ReadSaved() {
        std::string error;
        auto data = TerrainFile::Read(assets / "StreamingAssets/Saved.xml", error);
        EXPECT_TRUE(data) << error;
        return data;
    }
};

TEST_F(CubeTerrainGeneratorTest, BuildsBothGridsTheBedrockAndThePilesFromTheFile) {
    MakeGenerator("Sample_3x2x2");
    ASSERT_TRUE(generator->terrainLoaded);
    // 3 x 2 x 2 voxels plus the bedrock, which is the last entry. The target grid has no bedrock
    // and stays at 12.
    ASSERT_EQ(generator->cubes.size(), 13u);
    ASSERT_EQ(generator->TargetCubes().size(), 12u);
    EXPECT_EQ(origin->position(), Vector3(0, 0, 0.1f));
    EXPECT_EQ(editorOrigin->position(), Vector3(0, 0, 0.1f));

    // W = 3, L = 2, D = 2; cells 1.5 wide and long, 0.25 deep. Length outermost, width innermost.
    const struct {
        // k counts along the width, j down the depth and i along the length, and index = i * D * W
        // + j * W + k. With W = 3 and D = 2, the cell {1, 1, 1} gives 6 + 3 + 1 = 10.
        int k, j, i, index;
    } cells[] = {{0, 0, 0, 0}, {2, 0, 0, 2}, {0, 1, 0, 3}, {2, 1, 0, 5}, {0, 0, 1, 6}, {1, 1, 1, 10}, {2, 1, 1, 11}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.index);
        // as_const gives both pointers the same type, which the braced list needs. The same
        // expectations then run on the play grid and on the target grid.
        for (const auto* list : {&std::as_const(generator->cubes), &generator->TargetCubes()}) {
            TerrainVoxel* voxel = (*list)[size_t(c.index)].Get();
            ASSERT_TRUE(voxel);
            EXPECT_EQ(voxel->x, c.k);
            EXPECT_EQ(voxel->y, c.j);
            EXPECT_EQ(voxel->z, c.i);
            EXPECT_EQ(voxel->myIndex, c.index);
            // The axes cross over: voxel->x holds the width index, but width runs along local z
            // and length along local x. Depth goes down, so cell 10 sits at (1.5, -0.25, 1.5).
            EXPECT_EQ(voxel->transform()->localPosition(), Vector3(1.5f * c.i, -0.25f * c.j, 1.5f * c.k));
            EXPECT_EQ(voxel->transform()->localScale(), Vector3(1.5f, 0.25f, 1.5f));
        }
        EXPECT_EQ(generator->cubes[size_t(c.index)]->transform()->parent(), origin);
        EXPECT_EQ(generator->TargetCubes()[size_t(c.index)]->transform()->parent(), editorOrigin);
    }

    // Dug per the file: play voxel 6, target voxels 3 and 4.
    for (size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        TerrainVoxel* play = generator->cubes[n].Get();
        EXPECT_EQ(play->isDug, n == 6);
        EXPECT_EQ(play->isVisible, n != 6);
        EXPECT_EQ(play->voxelCollider()->physicsNode() != nullptr, n != 6) << "a dug voxel has no live collider";
        EXPECT_EQ(generator->TargetCubes()[n]->isDug, n == 3 || n == 4);
    }

    TerrainVoxel* bedrock = generator->cubes.back().Get();
    EXPECT_EQ(bedrock->gameObject()->name().rfind("Bedrock", 0), 0u);
    EXPECT_EQ(bedrock->myIndex, 99) << "the bedrock keeps its template's index";
    // Half the length count and half the width count, in whole numbers, are both 1 here, so x and
    // z are 1.5 - 0.75 = 0.75. The two layers lie at 0 and -0.25, which puts the bedrock one layer
    // further down, at -0.5.
    EXPECT_EQ(bedrock->transform()->localPosition(), Vector3(1.5f * 1 - 0.75f, -0.25f * 2, 1.5f * 1 - 0.75f));
    // One slab under the whole grid: length 2 x 1.5 = 3 along x, width 3 x 1.5 = 4.5 along z.
    EXPECT_EQ(bedrock->transform()->localScale(), Vector3(3.0f, 0.25f, 4.5f));
    EXPECT_FALSE(bedrock->isDug);

    const auto piles = GameObject::FindGameObjectsWithTag("looseDirt");
    ASSERT_EQ(piles.size(), 1u);
    EXPECT_EQ(piles[0]->transform()->position(), Vector3(2.2f, 0.5f, -1.0f));
    // Piles are not attached to the terrain origin, so moving or hiding that leaves them alone.
    EXPECT_EQ(piles[0]->transform()->parent(), nullptr);
}

TEST_F(CubeTerrainGeneratorTest, TheTargetGridIsHiddenAndCostsNoCollidersOrDrawing) {
    MakeGenerator("Sample_3x2x2");
    headless->Step(3);
    // Passing true counts inactive objects too, so a hidden target grid could not be missed. This
    // has to come before the first call of TargetCubes, which makes the grid on demand.
    EXPECT_EQ(GameObject::FindObjectsOfType<TerrainVoxel>(true).size(), generator->cubes.size())
        << "no target voxel is made before it is needed";
    ASSERT_EQ(generator->TargetCubes().size(), 12u);
    EXPECT_FALSE(editorOrigin->gameObject()->activeSelf());
    EXPECT_TRUE(origin->gameObject()->activeInHierarchy());
    for (const Ref<TerrainVoxel>& voxel : generator->TargetCubes()) {
        EXPECT_EQ(voxel->voxelCollider()->physicsNode(), nullptr);
        EXPECT_FALSE(voxel->GetComponent<MeshRenderer>()->IsActiveAndEnabled());
        EXPECT_FALSE(voxel->IsActiveAndEnabled()) << "no per-frame update either";
    }
    int enabledPlayRenderers = 0;
    // Stops before the bedrock, whose template has no MeshRenderer.
    for (size_t n = 0; n < 12; ++n) {
        MeshRenderer* renderer = generator->cubes[n]->GetComponent<MeshRenderer>();
        EXPECT_TRUE(renderer->voxel()) << "drawn through the chunk meshes";
        enabledPlayRenderers += renderer->IsActiveAndEnabled();
    }
    EXPECT_EQ(enabledPlayRenderers, 11) << "every undug play voxel is drawn, the dug one is not";
}

TEST_F(CubeTerrainGeneratorTest, EditingModeMakesAndShowsTheTargetGrid) {
    MakeGenerator("Sample_3x2x2");
    headless->Step();
    // Setting the flag changes nothing by itself; the generator acts on it in the next step.
    generator->editingMode = true;
    headless->Step();
    EXPECT_TRUE(editorOrigin->gameObject()->activeInHierarchy());
    EXPECT_FALSE(origin->gameObject()->activeSelf());
    // Without the argument only active objects are found. The play grid is under a hidden origin
    // by now, so 12 and not 25 voxels are expected.
    const auto targets = GameObject::FindObjectsOfType<TerrainVoxel>();
    ASSERT_EQ(targets.size(), 12u) << "the shown target grid, with the file's dug voxels 3 and 4";
    for (TerrainVoxel* voxel : targets) EXPECT_EQ(voxel->isDug, voxel->myIndex == 3 || voxel->myIndex == 4);

    generator->editingMode = false;
    headless->Step();
    EXPECT_FALSE(editorOrigin->gameObject()->activeSelf());
    EXPECT_TRUE(origin->gameObject()->activeInHierarchy());
}

TEST_F(CubeTerrainGeneratorTest, CountsAreTruncatedAndAFileWithoutArraysIsAFullBlock) {
    MakeGenerator("");
    EXPECT_FALSE(generator->terrainLoaded);
    EXPECT_TRUE(generator->cubes.empty());
    // A reference to the generator's own data, so the values set here are what GenerateGrid reads
    // and the arrays it fills in can be checked through it.
    TerrainData& data = generator->terrainData;
    data.mapWidth = 3, data.widthResolution = 0.5f, data.widthScale = 2.0f;     // W = trunc(1.5) = 1, cell 4
    data.mapLength = 3, data.lengthResolution = 1.0f, data.lengthScale = 1.0f;  // L = 3 (odd), cell 1
    data.mapDepth = 1, data.depthResolution = 2.0f, data.depthScale = 1.0f;     // D = 2, cell 0.5
    // Absent arrays, unlike short ones, are a normal case: the generator creates them with each
    // entry true, meaning present, and with one more entry for the bedrock in `cubes`.
    data.cubes.reset();
    data.targetState.reset();
    generator->GenerateGrid();
    ASSERT_TRUE(generator->terrainLoaded);
    EXPECT_EQ(generator->cubes.size(), 7u);
    EXPECT_EQ(generator->TargetCubes().size(), 6u);
    ASSERT_TRUE(data.cubes && data.targetState);
    EXPECT_EQ(*data.cubes, std::vector<bool>(7, true));
    EXPECT_EQ(*data.targetState, std::vector<bool>(6, true));
    for (const auto& voxel : generator->cubes) EXPECT_FALSE(voxel->isDug);
    // Index 5 = 2 * 2 * 1 + 1 * 1 + 0, with D = 2 and W = 1.
    EXPECT_EQ(generator->cubes[5]->transform()->localPosition(), Vector3(2.0f, -0.5f, 0.0f));  // k 0, j 1, i 2
    // Bedrock: L div 2 = 1, W div 2 = 0; at −depthScale × D whatever the depth resolution.
    EXPECT_EQ(generator->cubes.back()->transform()->localPosition(), Vector3(1.0f - 0.5f, -2.0f, 0.0f - 2.0f));
    // The slab is 3 cells of 1 long and one cell of 4 wide. Its height is the plain depthScale of
    // 1, not the 0.5 of a voxel layer.
    EXPECT_EQ(generator->cubes.back()->transform()->localScale(), Vector3(3.0f, 1.0f, 4.0f));
}

// Voxel counts: single-precision products truncated toward zero, guarded at both ends; the
// grid's count saturates instead of wrapping, so an absurd file is refused, never built small.
TEST(TerrainDataCountsTest, TruncateGuardAndSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 10 x 0.99 = 9.9 gives 9, as nothing is rounded up. Negative products and NaN give 0, and
    // 2^30 x 4 = 2^32 stops at the largest int. The guards are needed because converting a float
    // that is NaN or out of range to int is undefined in C++.
    const struct {
        int32_t size;
        float resolution;
        int expected;
    } counts[] = {{3, 0.5f, 1},
                  {10, 0.99f, 9},
                  {10, 1.0f, 10},
                  {-4, 1.0f, 0},
                  {4, -1.0f, 0},
                  {4, nan, 0},
                  {1 << 30, 4.0f, std::numeric_limits<int>::max()}};
    for (const auto& c : counts) {
        TerrainData data;
        data.mapWidth = c.size;
        data.widthResolution = c.resolution;
        EXPECT_EQ(data.VoxelsWide(), c.expected) << c.size << " x " << c.resolution;
    }
    TerrainData huge;
    huge.mapWidth = huge.mapLength = 1 << 30;
    huge.mapDepth = 16;
    huge.widthResolution = huge.lengthResolution = huge.depthResolution = 1.0f;
    EXPECT_EQ(huge.VoxelCount(), std::numeric_limits<int64_t>::max()) << "2^64 voxels wrap to 0 in 64 bits";
    // A zero count has to give zero even when the other two are huge, not the saturated value.
    huge.mapDepth = 0;
    EXPECT_EQ(huge.VoxelCount(), 0);
}

TEST_F(CubeTerrainGeneratorTest, AGridPastTheLimitIsRefusedEvenWhenItsCountWouldWrap) {
    MakeGenerator("");
    TerrainData& data = generator->terrainData;
    // The same 2^64 voxels as in the count test: a wrapped count of 0 would pass a check against
    // an upper limit, a saturated one cannot.
    data.mapWidth = data.mapLength = 1 << 30;
    data.mapDepth = 16;
    data.widthResolution = data.lengthResolution = data.depthResolution = 1.0f;
    data.widthScale = data.lengthScale = data.depthScale = 1.0f;
    generator->GenerateGrid();
    EXPECT_FALSE(generator->terrainLoaded);
    EXPECT_TRUE(generator->cubes.empty());
    EXPECT_TRUE(log.Contains("allowed; no terrain built"));
}

TEST_F(CubeTerrainGeneratorTest, ShortArraysLogAndLeaveTheMissingVoxelsPresent) {
    std::string text = DataFile("Sample_3x2x2.xml");
    // Taken before the edit and used only for the erase, because later offsets shift.
    const size_t cubesEnd = text.find("</cubes>");
    // Keep the first 7 cube entries (the seventh is dug); empty the target array.
    size_t cut = text.find("<cubes>");
    // Eight searches from the opening tag end at the eighth entry. The erase runs from four
    // characters before it up to the closing tag, which leaves entries 0 to 6.
    for (int n = 0; n < 8; ++n) cut = text.find("<boolean>", cut + 1);
    text.erase(cut - 4, cubesEnd - (cut - 4));
    // Both positions are searched again after the erase; 14 is the length of the closing tag, so
    // that the tag is replaced as well.
    text.replace(text.find("<targetState>"), text.find("</targetState>") + 14 - text.find("<targetState>"),
                 "<targetState />");
    WriteTerrain("Short", text);
    MakeGenerator("Short");
    ASSERT_TRUE(generator->terrainLoaded);
    EXPECT_TRUE(log.Contains("terrain 'cubes' has 7 entries, the grid needs 12"))
        << ::testing::PrintToString(log.Lines());
    ASSERT_EQ(generator->playVoxelCount(), 12);
    // Voxel 6 is the last one the file still describes. Voxels 7 to 11 have no entry and count as
    // present.
    for (int n = 0; n < generator->playVoxelCount(); ++n) EXPECT_EQ(generator->IsPlayVoxelDug(n), n == 6) << n;
    EXPECT_FALSE(generator->cubes.back()->isDug) << "the bedrock";
    for (const auto& voxel : generator->TargetCubes()) EXPECT_FALSE(voxel->isDug);
    EXPECT_TRUE(log.Contains("terrain 'targetState' has 0 entries, the grid needs 12"));
}

TEST_F(CubeTerrainGeneratorTest, BadFilesAreLoggedAndChangeNothing) {
    // Three kinds of failure are covered: a value that is not a number, well-formed XML with the
    // wrong root, and, further down, a file that was never written.
    WriteTerrain("Broken", "<TerrainData><mapWidth>wide</mapWidth></TerrainData>");
    WriteTerrain("WrongRoot", "<LevelData />");
    MakeGenerator("Broken");
    EXPECT_FALSE(generator->terrainLoaded);
    EXPECT_TRUE(generator->cubes.empty());
    EXPECT_TRUE(log.Contains("Broken.xml")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("<mapWidth>: 'wide'"));

    ASSERT_TRUE(generator->LoadTerrainFile("Sample_3x2x2"));
    // A copy of the references, not of the voxels. Comparing it later shows that the same objects
    // are still in place, where a rebuilt grid would differ even with equal content.
    const auto before = generator->cubes;
    for (const char* name : {"Broken", "WrongRoot", "Missing"}) {
        // Cleared each time, so that a message from an earlier load cannot satisfy the check.
        log.Clear();
        EXPECT_FALSE(generator->LoadTerrainFile(name));
        EXPECT_TRUE(log.Contains(std::string(name) + ".xml")) << name;
        EXPECT_TRUE(generator->terrainLoaded);
        EXPECT_EQ(generator->terrainData.mapWidth, 3);
        EXPECT_EQ(generator->cubes, before);
    }
}

TEST_F(CubeTerrainGeneratorTest, SavesWriteTheDugStateAndThePiles) {
    // Nothing built: the generator's own (zero) settings and the empty arrays, byte for byte.
    MakeGenerator("");
    ASSERT_TRUE(generator->SaveCurrentTerrainAsset());
    EXPECT_EQ(ReadTextFile(assets / "StreamingAssets/Saved.xml").value_or(""), DataFile("Sample_empty_save.xml"));

    ASSERT_TRUE(generator->LoadTerrainFile("Sample_3x2x2"));
    ASSERT_TRUE(generator->SaveCurrentTerrainAsset());
    // The text is compared as a whole, so element order, number format and whitespace of the
    // writer all count.
    EXPECT_EQ(ReadTextFile(assets / "StreamingAssets/Saved.xml").value_or(""), DataFile("Sample_3x2x2.xml"))
        << "an untouched grid saves as it was read";

    // Four changes that a save must tell apart: a play voxel dug, a target voxel dug, a play voxel
    // destroyed and a voxel dug by the file filled again.
    generator->PlayVoxel(0)->Dig();
    generator->TargetCubes()[11]->Dig();
    engine::Destroy(generator->PlayVoxel(1)->gameObject());
    // The destroyed object is gone only after a step, and the generator must then cope with a
    // reference to nothing.
    headless->Step();
    generator->PlayVoxel(6)->Fill();
    EXPECT_TRUE(generator->IsPlayVoxelDug(1)) << "a voxel gone counts as dug";
    EXPECT_FALSE(generator->IsPlayVoxelDug(6));
    // Not made by the generator; its tag alone gets it into the save, next to the one pile from
    // the file.
    GameObject* spawned = GameObject::Create("Spawned pile");
    spawned->SetTag("looseDirt");
    spawned->transform()->SetPosition({5, 0, 5});
    ASSERT_TRUE(generator->SaveCurrentTerrainAsset());
    auto saved = ReadSaved();
    ASSERT_TRUE(saved && saved->cubes && saved->targetState && saved->looseDirtObjectPositions);
    // Twelve voxels and the bedrock. Entry 6 is true again because it was filled, while 0 was dug
    // and 1 destroyed.
    std::vector<bool> cubes(13, true);
    cubes[0] = cubes[1] = false;
    EXPECT_EQ(*saved->cubes, cubes);
    std::vector<bool> target(12, true);
    // 3 and 4 come from the file, 11 was dug above.
    target[3] = target[4] = target[11] = false;
    EXPECT_EQ(*saved->targetState, target);
    EXPECT_EQ(saved->looseDirtObjectPositions->size(), 2u);
    // Settings that digging does not touch must survive the round trip.
    EXPECT_EQ(saved->mapWidth, 3);
    EXPECT_EQ(saved->levelEnvironmentPrefab, "Level_Park_Prototype");
}

}  // namespace

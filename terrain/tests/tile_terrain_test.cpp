// The tile terrain on a headless engine: the block built from a terrain file with only its
// outside shown, neighbour reveal (with its row wrap) on digging, fills from loose dirt, the
// target view and the completion test.
#include <gtest/gtest.h>

#include "engine/core/AtomicFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "game/PushableDirt.h"
#include "terrain/DepthGuide.h"
#include "terrain/TerrainController.h"
#include "terrain/TerrainFile.h"
#include "terrain/TerrainRegistration.h"

using namespace engine;

namespace {

// A position packs three indices as p = k + W × (j + D × i), with j counting down from the top.
// For p = 21 on W = 4, D = 3: i = 21 / 12 = 1, the rest 9 gives j = 9 / 4 = 2 and k = 9 % 4 = 1.
// Shown positions lie on the top or one of the four sides; the bottom alone does not count.
TEST(TileTerrainRulesTest, OuterVoxelsAreShown) {
    const struct {
        int p, W, L, D;
        bool shown;
        const char* why;
    } cases[] = {
        {13, 3, 3, 3, false, "the centre"},
        {16, 3, 3, 3, false, "the bottom face stays hidden"},
        {10, 3, 3, 3, true, "top layer"},
        {4, 3, 3, 3, true, "first length row (i = 0)"},
        {22, 3, 3, 3, true, "last length row (i = L - 1)"},
        {12, 3, 3, 3, true, "k = 0 side"},
        {14, 3, 3, 3, true, "k = W - 1 side"},
        {27, 3, 3, 3, true, "the bedrock after the voxels works out to k = 0"},
        {21, 4, 3, 3, false, "k = 1, j = 2 (bottom), i = 1 on a wider block"},
        {0, 0, 0, 0, true, "a division by zero yields 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TerrainController::IsOuterPosition(c.p, c.W, c.L, c.D), c.shown);
    }
}

// The five results are plain offsets from p: +W, +1, -1, +W × D and -W × D. For x = 0, y = 1, z =
// 1 with W = 3 and D = 2, p is 9, giving 12, 10, 8, 15 and 3. No bounds are applied, so "below"
// wraps too: 12 is the top of the next length row, as y = 1 is already the bottom. The vectors are
// compared in order, so the order is part of the contract.
TEST(TileTerrainRulesTest, NeighboursAreBelowThenAlongTheRowThenAlongTheLength) {
    const struct {
        int x, y, z, W, D;
        std::vector<int> positions;
        const char* why;
    } cases[] = {
        {1, 1, 1, 3, 3, {16, 14, 12, 22, 4}, "inside: below, k + 1, k - 1, i + 1, i - 1"},
        {0, 1, 1, 3, 2, {12, 10, 8, 15, 3}, "row start: k - 1 wraps to the previous row's last voxel (8)"},
        {2, 0, 0, 3, 2, {5, 3, 1, 8, -4}, "row end: k + 1 wraps to the next row's first voxel (3)"},
        {0, 0, 0, 3, 3, {3, 1, -1, 9, -9}, "first voxel: negative positions are skipped by the caller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TerrainController::NeighbourPositions(c.x, c.y, c.z, c.W, c.D), c.positions);
    }
}

// Runs a real controller on a headless engine over a temporary asset folder. A test writes a
// terrain with WriteTerrain, builds it with MakeController under the same name, and then reaches
// the voxels by position through Voxel.
class TileTerrainTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after the engine that was given its path.
    engine::testing::TempDir assets{"tile-assets"};
    std::unique_ptr<engine::testing::HeadlessEngine> headless;
    engine::testing::LogCapture log;
    // Set by MakeController, which overwrites both pointers on each call. They do not own their
    // objects.
    TerrainController* controller = nullptr;
    Transform* origin = nullptr;
    std::vector<std::shared_ptr<Texture>> layers, targetLooks;

    // The folders and the material file are written before the engine is made on that folder. The
    // file is what the tile template's "Materials/Voxel" refers to. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        std::filesystem::create_directories(assets / "StreamingAssets");
        std::filesystem::create_directories(assets / "Resources/Materials");
        ASSERT_TRUE(WriteFileAtomically(assets / "Resources/Materials/Voxel.material.json", R"({"shader": "Lit"})"));
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        ComponentRegistry& registry = headless->engine().componentRegistry();
        RegisterPhysicsComponents(registry);
        RegisterRenderComponents(registry);
        RegisterTerrainComponents(registry);
        headless->engine().AddSubsystem<PhysicsWorld>();
        // Makes three layer textures, one for each depth of the block, and four target looks: one
        // for each depth plus a last one for voxels to be dug. The tests compare textures by
        // pointer, so each must be an object of its own.
        for (int n = 0; n < 4; ++n) {
            if (n < 3) layers.push_back(Texture::Create(Texture2D(1, 1, Color32{uint8_t(n * 40), 0, 0, 255})));
            targetLooks.push_back(Texture::Create(Texture2D(1, 1, Color32{0, uint8_t(n * 40), 0, 255})));
        }
    }

    // A 3 × 3 × 3 block; voxel 10 (top centre) dug; the target also wants 13 (centre) dug.
    static TerrainData Block() {
        TerrainData data;
        data.mapWidth = data.mapLength = data.mapDepth = 3;
        data.widthResolution = data.lengthResolution = data.depthResolution = 1.0f;
        data.widthScale = data.lengthScale = data.depthScale = 1.0f;
        // One entry more than the 3 × 3 × 3 = 27 voxels: the last, at 27, belongs to the bedrock.
        // The target below has 27 entries and so says nothing about the bedrock.
        data.cubes.emplace(28, true);
        (*data.cubes)[10] = false;
        data.targetState.emplace(27, true);
        (*data.targetState)[10] = (*data.targetState)[13] = false;
        data.looseDirtObjectPositions.emplace(std::vector<Vector3>{{0, 5, 0}});
        data.originPoint = {1, 2, 3};
        return data;
    }
    void WriteTerrain(const std::string& name, const TerrainData& data) {
        std::string error;
        // An ASSERT in a helper returns from the helper and not from the test, which is why the
        // tests go on to assert terrainLoaded before they touch a voxel.
        ASSERT_TRUE(TerrainFile::Write(assets / "StreamingAssets" / (name + ".xml"), data, error)) << error;
    }
    // A controller with small templates reading `file`, with the depth guide's looks `guide`;
    // Start runs on the next step.
    void MakeController(const std::string& file, const std::vector<std::shared_ptr<Texture>>& guide = {}) {
        GameObject* object = GameObject::Create("TileTerrain");
        // Kept inactive while the fields are filled in, so that Start finds the templates,
        // textures and file name in place. Activating it earlier and stepping would start it half
        // configured.
        object->SetActive(false);
        controller = object->AddComponent<TerrainController>();
        origin = GameObject::Create("Origin")->transform();
        controller->terrainOriginPoint = origin;
        controller->terrainObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(R"({"name": "Tile", "components": [
            {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Materials/Voxel"]},
            {"type": "BoxCollider"}, {"type": "TerrainVoxel"}]})")));
        // This template has no MeshRenderer, unlike the tile's, so Look() is not meant for the
        // bedrock; tests ask it for ShouldShow() or its flags instead.
        controller->bedrockObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(R"({"name": "Bedrock",
            "components": [{"type": "BoxCollider"}, {"type": "TerrainVoxel", "unDiggable": true}]})")));
        controller->looseDirtOjbectPrefab.Set(
            Prefab::FromJson(nlohmann::json::parse(R"({"name": "Pile", "tag": "looseDirt"})")));
        for (auto& t : layers) controller->layerTextures.emplace_back().Set(t);
        for (auto& t : targetLooks) controller->targetViewTextures.emplace_back().Set(t);
        for (auto& t : guide) controller->depthGuideTextures.emplace_back().Set(t);
        controller->currentTerrainFilename = file;
        object->SetActive(true);
        headless->Step();
    }
    // Neither the index nor the reference is checked, so the block must be loaded first. On the
    // usual block, 0 to 26 are tiles and 27 is the bedrock.
    TerrainVoxel& Voxel(int p) { return *controller->loadedCubes[size_t(p)].Get(); }
    // Lists positions in ascending order, so a result can be compared with a literal list. It
    // leaves out the bedrock and asks for the voxel's decision, not the renderer's state.
    std::vector<int> HiddenVoxels() {
        std::vector<int> hidden;
        for (int p = 0; p < 27; ++p)
            if (!Voxel(p).ShouldShow()) hidden.push_back(p);
        return hidden;
    }
    static const Material& Look(TerrainVoxel& voxel) { return *voxel.mainRenderer->materials[0].Get(); }
    GameObject* MakePile(const char* tag, bool used) {
        GameObject* pile = GameObject::Create("Dirt");
        pile->SetTag(tag);
        pile->AddComponent<PushableDirt>()->used = used;
        return pile;
    }
    // Calls the contact handler directly, with no physics involved, and fills in just the other
    // object. The tile template does not name TileVoxelContact, so the component must be present
    // once the block is built.
    void Hit(TerrainVoxel& voxel, GameObject* other) {
        Collision collision;
        collision.gameObject = other;
        voxel.GetComponent<TileVoxelContact>()->OnCollisionEnter(collision);
    }
};

TEST_F(TileTerrainTest, StartUpWithoutATerrainBuildsNothing) {
    const struct {
        const char* file;
        const char* logged;
    } cases[] = {{"", "No asset loaded"}, {"Missing", "exists: False"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, as a message left from the previous one would satisfy the check
        // below.
        log.Clear();
        MakeController(c.file);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(controller->terrainLoaded);
        EXPECT_TRUE(controller->loadedCubes.empty());
        // Ends this controller and runs a frame before the next is made, since MakeController
        // overwrites the pointer and the old object could no longer be reached through it.
        engine::Destroy(controller->gameObject());
        headless->Step();
    }
    // The log still holds what the last case, the missing file, wrote. This must stay before the
    // next Clear().
    EXPECT_FALSE(log.Lines(LogLevel::Error).empty()) << "the reader's error for the missing file";

    TerrainData empty = Block();
    // The file can be read but describes a block with no width, so "exists: True" and "No asset
    // loaded" are both expected.
    empty.mapWidth = 0;
    WriteTerrain("Empty", empty);
    log.Clear();
    MakeController("Empty");
    EXPECT_TRUE(log.Contains("exists: True"));
    EXPECT_TRUE(log.Contains("No asset loaded"));
    EXPECT_FALSE(controller->terrainLoaded);
}

TEST_F(TileTerrainTest, BuildsTheBlockShowingItsOutsideAndRevealsNeighboursOnDigging) {
    WriteTerrain("Block", Block());
    MakeController("Block");
    ASSERT_TRUE(controller->terrainLoaded);
    ASSERT_EQ(controller->loadedCubes.size(), 28u);
    EXPECT_EQ(TerrainController::instance.Get(), controller);
    EXPECT_EQ(origin->position(), Vector3(1, 2, 3));
    // A corner, a side, the centre and the last voxel. For 5 the indices are x = 2, y = 1, z = 0,
    // so it sits at (0, -1, 2) under the origin and wears layers[1]: length runs along X, depth
    // down Y and width along Z.
    for (int p : {0, 5, 13, 26}) {
        SCOPED_TRACE(p);
        TerrainVoxel& v = Voxel(p);
        EXPECT_EQ(v.myIndex, p);
        EXPECT_EQ(v.x + 3 * (v.y + 3 * v.z), p);
        EXPECT_EQ(v.transform()->localPosition(), Vector3(float(v.z), -float(v.y), float(v.x)));
        EXPECT_EQ(v.transform()->parent(), origin);
        EXPECT_EQ(Look(v).mainTexture(), layers[size_t(v.y)].get());
    }
    EXPECT_TRUE(controller->loadedCubes.back()->ShouldShow()) << "the bedrock is shown";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("looseDirt").size(), 1u);

    // Dug from the file: 10 is gone and its neighbour below (13) is shown; 16 (bottom centre) stays hidden.
    EXPECT_TRUE(Voxel(10).isDug);
    EXPECT_EQ(HiddenVoxels(), (std::vector<int>{10, 16}));
    // The neighbours of 13 are 16, 14, 12, 22 and 4. The last four are on the outside and shown
    // already, so 16 is the one that leaves the hidden list while 13 joins it.
    controller->DigVoxel(Voxel(13));
    EXPECT_EQ(HiddenVoxels(), (std::vector<int>{10, 13}));
    headless->Step();
    EXPECT_TRUE(Voxel(16).mainRenderer->enabled());
    EXPECT_FALSE(Voxel(13).mainRenderer->enabled());
    EXPECT_FALSE(Voxel(13).voxelCollider()->enabled());

    // Row wrap: digging a row's first voxel shows the previous row's last one.
    Voxel(11).SetVisible(false);
    controller->DigVoxel(Voxel(12));
    EXPECT_TRUE(Voxel(11).isVisible);
    // At the ends of the list, positions outside it are skipped; the last voxel's k + 1 is the bedrock.
    controller->loadedCubes.back()->SetVisible(false);
    // 26 has the neighbours 29, 27, 25, 35 and 17. In a list of 28, 29 and 35 are past the end and
    // 27 is the bedrock. Voxel 0 then tries the other end with -1 and -9.
    controller->DigVoxel(Voxel(26));
    controller->DigVoxel(Voxel(0));
    EXPECT_TRUE(controller->loadedCubes.back()->isVisible);
}

TEST_F(TileTerrainTest, LooseDirtFillsTheDugVoxelAboveTheOneItHits) {
    WriteTerrain("Block", Block());
    MakeController("Block");
    ASSERT_TRUE(controller->terrainLoaded);
    // FillTile takes the voxel that was hit and fills the one above it, W = 3 positions earlier:
    // hitting 13 fills 10. It returns true if a voxel was filled.
    EXPECT_FALSE(controller->FillTile(Voxel(1))) << "nothing above the top layer";
    EXPECT_FALSE(controller->FillTile(Voxel(16))) << "13 above it is not dug";
    EXPECT_TRUE(controller->FillTile(Voxel(13)));
    EXPECT_FALSE(Voxel(10).isDug);
    EXPECT_TRUE(Voxel(10).isVisible);
    EXPECT_TRUE(Voxel(10).voxelCollider()->enabled());
    EXPECT_FALSE(controller->FillTile(Voxel(13))) << "already filled";

    // Opens the gap again for the contact cases. Their order matters: the first three must leave
    // 10 dug, and the last fills it.
    controller->DigVoxel(Voxel(10));
    const struct {
        const char* tag;
        bool used;
        int hit;
        bool consumed;
        const char* why;
    } cases[] = {
        {"Untagged", false, 13, false, "not loose dirt"},
        {"looseDirt", true, 13, false, "a used pile fills nothing"},
        {"looseDirt", false, 1, false, "a top-layer voxel has nothing above"},
        {"looseDirt", false, 13, true, "fills 10 and is consumed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GameObject* pile = MakePile(c.tag, c.used);
        // The Ref reads as null once the pile is destroyed, which is how consumption is seen. The
        // raw pointer must not be followed after that, so the check of `used` below is limited to
        // piles that remain.
        const Ref<GameObject> pileRef = pile;
        Hit(Voxel(c.hit), pile);
        headless->Step();
        EXPECT_EQ(Voxel(10).isDug, !c.consumed);
        EXPECT_EQ(pileRef.Get() == nullptr, c.consumed);
        if (!c.consumed) EXPECT_EQ(pile->GetComponent<PushableDirt>()->used, c.used);
    }
}

TEST_F(TileTerrainTest, CompletionComparesEveryVoxelButTheBedrockWithTheTarget) {
    WriteTerrain("Block", Block());
    MakeController("Block");
    ASSERT_TRUE(controller->terrainLoaded);
    // Voxel 10 already matches the target, but 13 is still there and is wanted gone, so digging 13
    // is the one change that completes the block.
    EXPECT_FALSE(controller->CheckCompletion());
    controller->DigVoxel(Voxel(13));
    EXPECT_TRUE(controller->CheckCompletion());
    EXPECT_FALSE((*controller->currentTerrain.cubes)[13]);
    EXPECT_TRUE((*controller->currentTerrain.cubes)[27]) << "the bedrock's entry is left alone";

    // The record mirrors the block every frame.
    Voxel(20).Dig();
    headless->Step();
    EXPECT_FALSE((*controller->currentTerrain.cubes)[20]);
    EXPECT_FALSE(controller->CheckCompletion());
    // No step follows the Fill, yet completion must hold again. CheckCompletion therefore cannot
    // rely on the record as the last frame left it.
    Voxel(20).Fill();
    EXPECT_TRUE(controller->CheckCompletion());
    EXPECT_TRUE(controller->FillTile(Voxel(16)));  // refills 13, which the target wants dug
    EXPECT_FALSE(controller->CheckCompletion());
}

TEST_F(TileTerrainTest, ARecordWithoutArraysBuildsAFullBlockWantedWhole) {
    TerrainData data = Block();
    data.cubes.reset();
    data.targetState.reset();
    WriteTerrain("Whole", data);
    MakeController("Whole");
    ASSERT_TRUE(controller->terrainLoaded);
    EXPECT_TRUE(log.Contains("no 'cubes'"));
    // With no 'cubes' nothing is dug from the file, so 13 stays covered and is hidden together
    // with 16. In the usual block the missing 10 exposes it.
    EXPECT_EQ(HiddenVoxels(), (std::vector<int>{13, 16}));
    EXPECT_TRUE(controller->CheckCompletion());
    controller->DigVoxel(Voxel(4));
    EXPECT_FALSE(controller->CheckCompletion());
    controller->ToggleTargetView();  // no target entries: every voxel is to stay
    EXPECT_EQ(Look(Voxel(13)).shader(), ShaderKind::Lit);
}

// No frame is run between a toggle and its checks, so both directions must take effect at once:
// looks, shader and override alike.
TEST_F(TileTerrainTest, TargetViewShowsTheVoxelsToDigTransparentAndRestores) {
    WriteTerrain("Block", Block());
    MakeController("Block");
    ASSERT_TRUE(controller->terrainLoaded);
    TerrainVoxel& bedrock = *controller->loadedCubes.back();

    controller->ToggleTargetView();
    EXPECT_TRUE(controller->targetViewEnabled);
    // The last target look marks voxels to dig, whatever their depth. Kept voxels use the look of
    // their own layer, so 4, with y = 1, gets targetLooks[1].
    EXPECT_EQ(Look(Voxel(13)).mainTexture(), targetLooks.back().get()) << "to be dug";
    EXPECT_EQ(Look(Voxel(13)).shader(), ShaderKind::Transparent);
    EXPECT_EQ(Look(Voxel(4)).mainTexture(), targetLooks[1].get()) << "kept, layer 1";
    EXPECT_EQ(Look(Voxel(4)).shader(), ShaderKind::Lit);
    EXPECT_TRUE(Voxel(16).ShouldShow()) << "the inside is drawn in the target view";
    EXPECT_FALSE(Voxel(10).ShouldShow()) << "a dug voxel stays hidden";
    EXPECT_FALSE(bedrock.visibleOverride);

    controller->ToggleTargetView();
    EXPECT_FALSE(controller->targetViewEnabled);
    // A kept voxel, one to dig and one from the inside, since each was changed in a different way.
    // Clearing the override is what hides 16 again.
    for (int p : {4, 13, 16}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Look(Voxel(p)).mainTexture(), layers[size_t(Voxel(p).y)].get());
        EXPECT_EQ(Look(Voxel(p)).shader(), ShaderKind::Lit);
        EXPECT_FALSE(Voxel(p).visibleOverride);
    }
    EXPECT_FALSE(Voxel(16).ShouldShow());
}

}  // namespace

namespace {

// Column 0 reads positions 0, 2 and 4: all present, two unwanted, so toDig is 2 and its top is at
// depth 0. Column 1 reads 1, 3 and 5 and has lost position 1, so its top is at depth 1. The rule
// takes two predicates over positions and needs no engine.
TEST(DepthGuideRulesTest, EachColumnCountsWhatItStillHasToLoseAndWhereItsTopIs) {
    // A 2 × 1 × 3 block: column 0 has all three voxels, the target keeps only the bottom one;
    // column 1 has lost its top voxel and the target wants the rest.
    const std::vector<bool> present = {true, false, true, true, true, true};  // k + 2 × j
    const std::vector<bool> wanted = {false, false, false, true, true, true};
    const auto columns = RemainingDepth(
        2, 1, 3, [&](int p) { return bool(present[size_t(p)]); }, [&](int p) { return bool(wanted[size_t(p)]); });
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].toDig, 2);
    EXPECT_EQ(columns[0].toFill, 0);
    EXPECT_EQ(columns[0].top, 0);
    EXPECT_EQ(columns[1].toDig, 0);
    EXPECT_EQ(columns[1].toFill, 0) << "its top voxel is wanted gone";
    EXPECT_EQ(columns[1].top, 1);
    const std::vector<bool> all(6, true);
    const auto refill = RemainingDepth(
        2, 1, 3, [&](int p) { return bool(present[size_t(p)]); }, [&](int p) { return bool(all[size_t(p)]); });
    EXPECT_EQ(refill[1].toFill, 1) << "wanted whole, the column wants its top voxel back";
    EXPECT_EQ(refill[1].toDig, 0);
    // A column with nothing left has no top voxel, reported as -1, so callers must check it before
    // using it as a depth. A block without width gives no columns at all.
    const auto empty = RemainingDepth(
        1, 1, 2, [](int) { return false; }, [](int) { return false; });
    EXPECT_EQ(empty[0].top, -1);
    EXPECT_EQ(empty[0].toDig, 0);
    EXPECT_TRUE(RemainingDepth(
                    0, 3, 3, [](int) { return true; }, [](int) { return true; })
                    .empty());
}

// The centre column holds 10, 13 and 16. With 10 gone and the other two unwanted, the mark sits on
// 13 and reads two. The digit for n voxels to go is digits[n - 1], and the marks are listed in
// ascending position.
TEST_F(TileTerrainTest, TheDepthGuideNumbersTheColumnsStillToDigAndFollowsTheDigging) {
    TerrainData data = Block();
    (*data.targetState)[16] = false;  // under the centre too: that column has two to go
    (*data.targetState)[0] = false;   // a corner column with one
    WriteTerrain("Block", data);
    std::vector<std::shared_ptr<Texture>> digits;
    for (int n = 1; n <= 2; ++n)
        digits.push_back(Texture::Create(Texture2D(1, 1, Color32{0, 0, uint8_t(n * 100), 255})));
    MakeController("Block", digits);
    ASSERT_TRUE(controller->terrainLoaded);
    EXPECT_EQ(controller->depthGuideMarks(), (std::vector<int>{0, 13}));
    EXPECT_EQ(Look(Voxel(13)).mainTexture(), digits[1].get()) << "the centre column's top (10 is dug) has two to go";
    EXPECT_EQ(Look(Voxel(0)).mainTexture(), digits[0].get());
    EXPECT_EQ(Look(Voxel(4)).mainTexture(), layers[1].get()) << "a column the target keeps shows its layer";

    controller->DigVoxel(Voxel(13));
    // The guide is checked after a frame here and below. The mark moves from 13 to 16 as the
    // column's top sinks, and the number falls to one.
    headless->Step();
    EXPECT_EQ(Look(Voxel(16)).mainTexture(), digits[0].get()) << "one to go, on the new top";
    controller->DigVoxel(Voxel(0));
    headless->Step();
    EXPECT_EQ(controller->depthGuideMarks(), std::vector<int>{16});

    controller->ToggleTargetView();
    EXPECT_EQ(Look(Voxel(16)).mainTexture(), targetLooks.back().get()) << "the target view has its own looks";
    controller->ToggleTargetView();
    EXPECT_EQ(Look(Voxel(16)).mainTexture(), digits[0].get()) << "and the guide comes back after it";
    // This empties the centre column. With no voxel left to carry a number and nothing more to
    // dig, no mark remains.
    controller->DigVoxel(Voxel(16));
    headless->Step();
    EXPECT_TRUE(controller->depthGuideMarks().empty());
}

TEST_F(TileTerrainTest, TheFillGuideNumbersTheColumnsThatWantVoxelsBack) {
    TerrainData data = Block();
    // Replaces the target from Block() outright, so 10 and 13 are both wanted. Since 10 is missing
    // from the block, the centre column has one voxel to fill and none to dig.
    data.targetState.emplace(27, true);  // wanted whole: the dug top centre (10) wants filling
    WriteTerrain("Block", data);
    const auto digit = Texture::Create(Texture2D(1, 1, Color32{0, 0, 200, 255}));
    const auto plus = Texture::Create(Texture2D(1, 1, Color32{200, 200, 0, 255}));
    MakeController("Block", {digit});
    controller->fillGuideTextures.emplace_back().Set(plus);
    // MakeController has already run Start by the time the fill texture is added, so the guide is
    // asked for again to take it into account.
    controller->ShowDepthGuide();
    EXPECT_EQ(controller->depthGuideMarks(), std::vector<int>{13});
    EXPECT_EQ(Look(Voxel(13)).mainTexture(), plus.get()) << "the top of the centre column, under the gap";

    // The target view shows the gap's voxel as a see-through ghost with its own look, and
    // hides it again after.
    const auto ghost = Texture::Create(Texture2D(1, 1, Color32{0, 200, 200, 128}));
    controller->targetFillTexture.Set(ghost);
    controller->ToggleTargetView();
    // The gap is drawn although 10 is dug, because the target wants it back. In the ordinary block
    // the target wants 10 gone, and there the same view keeps it hidden.
    EXPECT_TRUE(Voxel(10).ShouldShow());
    EXPECT_EQ(Look(Voxel(10)).mainTexture(), ghost.get());
    EXPECT_EQ(Look(Voxel(10)).shader(), ShaderKind::Transparent);
    EXPECT_TRUE(Voxel(10).isDug) << "still a gap to fill: a ghost, nothing to collide with";
    controller->ToggleTargetView();
    EXPECT_FALSE(Voxel(10).ShouldShow());

    // Filled on the voxel itself, past the controller, so the guide has to notice it during the
    // step, drop the mark and give 13 its layer texture back.
    Voxel(10).Fill();
    headless->Step();
    EXPECT_TRUE(controller->depthGuideMarks().empty());
    EXPECT_EQ(Look(Voxel(13)).mainTexture(), layers[1].get());
}

}  // namespace

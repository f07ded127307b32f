// A large cube block kept as plain data: objects (with colliders) only for the voxels a body
// can reach, put back to sleep with their state once no body is near, drawn meanwhile as plain
// cells; saves and digs see the same block either way.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/AtomicFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/VoxelCells.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainFile.h"
#include "terrain/TerrainRegistration.h"
#include "terrain/VoxelWaker.h"

using namespace engine;

namespace {

// 24 × 24 voxels of 1 m, 8 deep (more than the generator keeps as objects). Voxel (k, j, i) is
// centred at (i, -j, k); the top layer spans y -0.5..0.5.
constexpr int kSide = 24, kDeep = 8;

class VoxelWakerTest : public ::testing::Test {
protected:
    engine::testing::TempDir assets{"waker-assets"};
    std::unique_ptr<engine::testing::HeadlessEngine> headless;
    engine::testing::LogCapture log;
    CubeTerrainGenerator* generator = nullptr;
    Transform* origin = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(assets / "StreamingAssets");
        TerrainData data;
        data.mapWidth = data.mapLength = kSide;
        data.mapDepth = kDeep;
        data.widthResolution = data.lengthResolution = data.depthResolution = 1.0f;
        data.widthScale = data.lengthScale = data.depthScale = 1.0f;
        data.cubes.emplace(size_t(kSide * kSide * kDeep) + 1, true);
        (*data.cubes)[size_t(data.IndexOf(20, 0, 20))] = false;  // dug in the file
        data.levelEnvironmentPrefab = "";
        std::string error;
        ASSERT_TRUE(TerrainFile::Write(assets / "StreamingAssets/Block.xml", data, error)) << error;
        std::filesystem::create_directories(assets / "Resources/Materials");
        ASSERT_TRUE(WriteFileAtomically(assets / "Resources/Materials/Dirt.material.json",
                                        R"({"shader": "Lit", "color": [0.6, 0.43, 0.29, 1]})"));
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        ComponentRegistry& registry = headless->engine().componentRegistry();
        RegisterPhysicsComponents(registry);
        RegisterRenderComponents(registry);
        RegisterTerrainComponents(registry);
        headless->engine().AddSubsystem<PhysicsWorld>();

        GameObject* object = GameObject::Create("Terrain");
        object->SetActive(false);
        generator = object->AddComponent<CubeTerrainGenerator>();
        origin = GameObject::Create("Origin")->transform();
        generator->terrainOriginPoint = origin;
        generator->editorTerrainOriginPoint = GameObject::Create("EditorOrigin")->transform();
        generator->terrainObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(R"({"name": "Voxel", "components": [
            {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Materials/Dirt"]},
            {"type": "BoxCollider"},
            {"type": "TerrainVoxel"}]})")));
        generator->bedrockObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(
            R"({"name": "Bedrock", "components": [{"type": "BoxCollider"}, {"type": "TerrainVoxel"}]})")));
        generator->currentTerrainFilename = "Block";
        generator->filename = "Saved";
        object->SetActive(true);
        Step();
        ASSERT_TRUE(generator->terrainLoaded);
        ASSERT_NE(generator->playField(), nullptr);
    }
    void Step(int frames = 1) { headless->Step(frames, 0.02); }
    static int Index(int k, int j, int i) { return k + kSide * (j + kDeep * i); }
    // A 1 m box body floating (no gravity) at `position`.
    Rigidbody* Body(const Vector3& position) {
        GameObject* o = GameObject::Create("Body");
        o->transform()->SetPosition(position);
        o->AddComponent<BoxCollider>();
        auto* body = o->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        return body;
    }
    // The awake voxels, as a predicate check over the whole block.
    void ExpectAwakeExactly(const std::function<bool(int k, int j, int i)>& wanted) {
        int awake = 0;
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kDeep; ++j)
                for (int k = 0; k < kSide; ++k) {
                    TerrainVoxel* voxel = generator->PlayVoxel(Index(k, j, i));
                    awake += voxel ? 1 : 0;
                    ASSERT_EQ(voxel != nullptr, wanted(k, j, i)) << "k " << k << " j " << j << " i " << i;
                    if (voxel) {
                        EXPECT_EQ(voxel->myIndex, Index(k, j, i));
                        EXPECT_EQ(voxel->transform()->localPosition(), Vector3(float(i), -float(j), float(k)));
                    }
                }
        EXPECT_EQ(generator->playField()->awakeCount(), awake);
    }
    VoxelCells* Cells() const { return origin->gameObject()->GetComponent<VoxelCells>(); }
};

TEST_F(VoxelWakerTest, BodiesWakeWhatTheyReachAndVoxelsSleepWithTheirState) {
    const int total = kSide * kSide * kDeep;
    ASSERT_EQ(generator->playVoxelCount(), total);
    ASSERT_EQ(generator->cubes.size(), 1u) << "the bedrock alone is an object of the block";
    EXPECT_TRUE(generator->IsPlayVoxelDug(Index(20, 0, 20)));
    ExpectAwakeExactly([](int, int, int) { return false; });
    EXPECT_EQ(Cells()->cellCount(), total - 1) << "every voxel shown but the dug one, as plain cells";

    // A 1 m box floating 0.2 m over the block at (5, 1.2, 5): 1.25 m around it (and the
    // physics' 4 cm) reaches voxels i, k 3..7 of the two top layers.
    Rigidbody* body = Body({5.0f, 1.2f, 5.0f});
    const int top = Index(5, 0, 5);
    struct Move {
        const char* what;
        std::function<void()> change;
        std::function<bool(int k, int j, int i)> awake;
    };
    auto box = [](int iFrom, int iTo, int kFrom, int kTo) {
        return [=](int k, int j, int i) { return j <= 1 && i >= iFrom && i <= iTo && k >= kFrom && k <= kTo; };
    };
    auto moveTo = [&](const Vector3& p) { return [&, p] { body->transform()->SetPosition(p); }; };
    const std::vector<Move> moves = {
        {"a body arrives", [] {}, box(3, 7, 3, 7)},
        {"a little move keeps what it woke (a wider margin to sleep)", moveTo({6.0f, 1.2f, 5.0f}), box(3, 8, 3, 7)},
        {"the voxel under it is dug on its object", [&] { generator->PlayVoxel(top)->Dig(); }, box(3, 8, 3, 7)},
        {"far away: the old voxels sleep, new ones wake", moveTo({15.0f, 1.2f, 15.0f}), box(13, 17, 13, 17)},
        {"back: the dug voxel stays plain data (nothing to collide with)", moveTo({5.0f, 1.2f, 5.0f}),
         [&](int k, int j, int i) { return box(3, 7, 3, 7)(k, j, i) && Index(k, j, i) != top; }},
        {"high above: out of reach", moveTo({5.0f, 6.0f, 5.0f}), [](int, int, int) { return false; }},
        {"back down, then gone: everything sleeps",
         [&] {
             body->transform()->SetPosition({5.0f, 1.2f, 5.0f});
             Step(2);
             Destroy(body->gameObject());
         },
         [](int, int, int) { return false; }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        move.change();
        Step(2);  // a moved body reaches both places in the first step
        ExpectAwakeExactly(move.awake);
        int dormantShown = 0;
        for (int n = 0; n < total; ++n) dormantShown += !generator->PlayVoxel(n) && !generator->IsPlayVoxelDug(n);
        EXPECT_EQ(Cells()->cellCount(), dormantShown) << "awake voxels' cells are their renderers'; dug ones have none";
    }
    EXPECT_TRUE(generator->IsPlayVoxelDug(top));
    EXPECT_EQ(Cells()->MaterialAt({5, 0, 5}), nullptr);

    // A save after all that writes the field's flags (and the bedrock's, last).
    ASSERT_TRUE(generator->SaveCurrentTerrainAsset());
    std::string error;
    auto saved = TerrainFile::Read(assets / "StreamingAssets/Saved.xml", error);
    ASSERT_TRUE(saved && saved->cubes) << error;
    std::vector<bool> want(size_t(total) + 1, true);
    want[size_t(top)] = want[size_t(Index(20, 0, 20))] = false;
    EXPECT_EQ(*saved->cubes, want);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());

    // The block's object goes with the template its voxels are made from.
    Destroy(generator->gameObject());
    Step();
    EXPECT_EQ(GameObject::Find("VoxelBlueprint"), nullptr);
}

TEST_F(VoxelWakerTest, AFastBodyWakesFartherAheadAndAwakeVoxelsCollide) {
    Rigidbody* body = Body({5.0f, 1.2f, 12.0f});
    Step(2);
    EXPECT_EQ(generator->PlayVoxel(Index(12, 0, 8)), nullptr) << "2.5 m past a still body's box";
    body->SetVelocity({25.0f, 0.0f, 0.0f});  // half a metre a step
    Step();
    EXPECT_NE(generator->PlayVoxel(Index(12, 0, 8)), nullptr) << "two steps of travel ahead are awake";
    // Awake voxels are colliders: a ray down under the body finds one of the top layer.
    const Vector3 p = body->transform()->position();
    auto hit = Physics::Raycast({p.x, 0.9f, p.z}, Vector3::Down(), 2.0f);
    ASSERT_TRUE(hit);
    auto* voxel = hit->collider->GetComponent<TerrainVoxel>();
    ASSERT_NE(voxel, nullptr);
    EXPECT_EQ(voxel->y, 0);
    EXPECT_TRUE(voxel->fieldBacked);
}

// F1's editing view switches the play grid off: voxels still wake and sleep under it, and work
// once it is back.
TEST_F(VoxelWakerTest, VoxelsWokenWhileTheGridIsOffWorkWhenItIsBack) {
    Rigidbody* body = Body({5.0f, 1.2f, 5.0f});
    Step(2);
    generator->editingMode = true;  // as F1 does: the target grid shown, the play grid off
    Step();
    ASSERT_FALSE(origin->gameObject()->activeSelf());
    body->transform()->SetPosition({15.0f, 1.2f, 15.0f});
    Step(2);
    EXPECT_EQ(generator->PlayVoxel(Index(5, 0, 5)), nullptr) << "the old place slept";
    ASSERT_NE(generator->PlayVoxel(Index(15, 0, 15)), nullptr);
    EXPECT_FALSE(generator->PlayVoxel(Index(15, 0, 15))->gameObject()->activeInHierarchy());
    auto shown = Physics::Raycast({15.0f, 0.9f, 15.0f}, Vector3::Down(), 2.0f);
    EXPECT_TRUE(!shown || shown->collider->transform()->parent() != origin) << "no play colliders while off";

    generator->editingMode = false;
    Step();
    auto hit = Physics::Raycast({15.0f, 0.9f, 15.0f}, Vector3::Down(), 2.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject(), generator->PlayVoxel(Index(15, 0, 15))->gameObject());
    auto* renderer = generator->PlayVoxel(Index(15, 0, 15))->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->enabled() && renderer->voxel());
    EXPECT_EQ(Cells()->MaterialAt({15, 0, 15}), nullptr) << "its renderer holds the cell";
}

}  // namespace

// The dig level templates (assets/Resources/Levels/Dig*): each loads with its LevelBase and its
// tasks, builds its dig field or cube block from the shipped map or terrain file, and is
// played through on the real dozer and physics by driving straight ahead with the blade down
// (the levels that ask for turns and second passes are proven by their replays instead).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "game/FillHole.h"
#include "game/LevelBase.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/CollisionPainter.h"
#include "terrain/CubePlow.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/DiggableTerrain.h"
#include "terrain/TerrainDeformer.h"
#include "terrain/TerrainFile.h"
#include "terrain/TerrainRegistration.h"
#include "terrain/TileTerrainTask.h"
#include "terrain/VoxelsFromTexture.h"
#include "terrain/tests/DozerSticks.h"

namespace {

using namespace engine;

constexpr double kStep = 0.02;

struct DigLevel {
    const char* name;
    size_t digFields;  // VoxelsFromTexture tasks
    size_t holes;      // FillHole tasks
    bool cubeBlock;
    bool tileTerrain = false;  // a TerrainController graded by a TileTerrainTask
    bool paintedLane = false;  // a DiggableTerrain, dug with the dozer's painting blade
    bool heightmap = false;    // a heightmap terrain the blade digs craters into
    bool straight = true;      // done by driving straight through (else it asks for turns)
};
const DigLevel kLevels[] = {
    {.name = "DigTrench", .digFields = 1, .holes = 0, .cubeBlock = false, .straight = false},
    {.name = "DigTrenchToHole", .digFields = 2, .holes = 1, .cubeBlock = false, .straight = false},
    {.name = "DigTwoFields", .digFields = 2, .holes = 0, .cubeBlock = false, .straight = false},
    {"DigCubeBlock", 0, 1, true},
    {"DigTileTrench", 0, 1, false, /*tileTerrain=*/true},
    {"DigPaintedLane", 0, 1, false, false, /*paintedLane=*/true},
    {"DigThroughRidge", 0, 1, false, false, false, /*heightmap=*/true},
};

class DigLevelsTestBase : public engine::testing::EngineTest {
protected:
    DigLevelsTestBase() {
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<PhysicsWorld>();
        RegisterEverything(engine().componentRegistry());
        RegisterTerrainComponents(engine().componentRegistry());
    }

    LevelBase* LoadLevel(const std::string& name) {
        auto prefab = engine().resources().Load<Prefab>("Levels/" + name);
        if (!prefab) return nullptr;
        GameObject* root = Instantiate(*prefab);
        Step(2, kStep);  // Start: task discovery, fields and blocks built
        return root ? root->GetComponent<LevelBase>() : nullptr;
    }

    template <class T>
    std::vector<T*> TasksOf(const LevelBase& level) {
        std::vector<T*> out;
        for (const auto& task : level.Tasks)
            if (auto* t = dynamic_cast<T*>(task.Get())) out.push_back(t);
        return out;
    }

    void Sticks(float drive, float blade) { sticks.Set(drive, blade); }

    DozerSticks sticks;
};

class DigLevelsTest : public DigLevelsTestBase, public ::testing::WithParamInterface<DigLevel> {};

TEST_P(DigLevelsTest, LoadsWithItsLevelBaseAndTasks) {
    const DigLevel& want = GetParam();
    LevelBase* level = LoadLevel(want.name);
    ASSERT_TRUE(level) << want.name;
    ASSERT_TRUE(level->dozerStartPos);
    ASSERT_TRUE(level->fallTween);
    EXPECT_EQ(level->Tasks.size(),
              want.digFields + want.holes + (want.tileTerrain ? 1 : 0) + (want.paintedLane ? 1 : 0));
    EXPECT_EQ(TasksOf<FillHole>(*level).size(), want.holes);
    const auto fields = TasksOf<VoxelsFromTexture>(*level);
    ASSERT_EQ(fields.size(), want.digFields);
    for (VoxelsFromTexture* field : fields) {
        ASSERT_TRUE(field->terrainMap);
        const Texture2D& map = field->terrainMap->image();
        ASSERT_EQ(field->currentVoxelState.size(), size_t(map.width()) * size_t(map.height()));
        size_t toDig = 0;
        for (size_t p = 0; p < field->currentVoxelState.size(); ++p) {
            ASSERT_TRUE(field->currentVoxelState[p]) << p;
            EXPECT_FALSE(field->currentVoxelState[p]->isDug);
            EXPECT_TRUE(field->currentVoxelState[p]->gameObject()->CompareTag("Terrain"));
            toDig += field->targetVoxelsState[p] ? 1 : 0;
        }
        EXPECT_GT(toDig, 0u) << "a map without black pixels can never be graded";
        EXPECT_LE(toDig, 100u) << "the dig fits one blade load";
        EXPECT_FLOAT_EQ(field->startingState, 1.0f - float(toDig) / float(field->targetVoxelsState.size()));
    }
    CubeTerrainGenerator* block = CubeTerrainGenerator::instance.Get();
    EXPECT_EQ(block != nullptr, want.cubeBlock);
    if (block) {
        EXPECT_TRUE(block->terrainLoaded);
        EXPECT_EQ(block->cubes.size(), size_t(block->terrainData.VoxelCount()) + 1) << "play voxels and the bedrock";
        EXPECT_EQ(block->TargetCubes().size(), size_t(block->terrainData.VoxelCount()));
        EXPECT_LE(block->terrainData.VoxelCount(), 100) << "the block fits one blade load";
        // The shipped file is in the game's own layout: it reads and writes back byte for byte.
        const auto path = CubeTerrainGenerator::TerrainFilePath(block->currentTerrainFilename);
        const std::string text = ReadTextFile(path).value_or("");
        std::string error;
        const auto data = TerrainFile::Parse(text, error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(TerrainFile::Serialize(*data), text);
    }
    const auto tiles = TasksOf<TileTerrainTask>(*level);
    ASSERT_EQ(tiles.size(), want.tileTerrain ? 1u : 0u);
    if (want.tileTerrain) {
        TerrainController* controller = tiles[0]->controller.Get();
        ASSERT_TRUE(controller);
        ASSERT_TRUE(controller->terrainLoaded);
        const TerrainData& record = controller->currentTerrain;
        ASSERT_EQ(controller->loadedCubes.size(), size_t(record.VoxelCount()) + 1) << "voxels and the bedrock";
        ASSERT_TRUE(record.targetState);
        const auto toDig = std::count(record.targetState->begin(), record.targetState->end(), false);
        EXPECT_GT(toDig, 0);
        EXPECT_LE(toDig, 100) << "the dig fits one blade load";
        EXPECT_FLOAT_EQ(tiles[0]->startingState, 1.0f - float(toDig) / float(record.VoxelCount()));
        EXPECT_FALSE(tiles[0]->completed);
    }
    const auto lanes = TasksOf<DiggableTerrain>(*level);
    ASSERT_EQ(lanes.size(), want.paintedLane ? 1u : 0u);
    if (want.paintedLane) {
        ASSERT_TRUE(lanes[0]->canvas && lanes[0]->canvas->layer());
        ASSERT_TRUE(lanes[0]->targetTexture);
        EXPECT_GT(lanes[0]->startingState, 0.0f);
        EXPECT_LT(lanes[0]->startingState, 1.0f) << "the target wants part of the lane worked";
    }
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

// The trench-to-hole level asks for two trips: its hole takes more than the blade holds, and
// its two trenches together hold enough to fill it.
TEST_F(DigLevelsTestBase, TheHoleOfTheTwoTrenchesTakesMoreThanOneLoad) {
    LevelBase* level = LoadLevel("DigTrenchToHole");
    ASSERT_TRUE(level);
    auto prefab = engine().resources().Load<Prefab>("Dozer");
    ASSERT_TRUE(prefab);
    GameObject* dozer = Instantiate(*prefab, level->dozerStartPos->position(), level->dozerStartPos->rotation());
    ASSERT_TRUE(dozer);
    const CubePlow* blade = dozer->GetComponentInChildren<CubePlow>(true);
    ASSERT_TRUE(blade);
    const auto holes = TasksOf<FillHole>(*level);
    ASSERT_EQ(holes.size(), 1u);
    size_t toDig = 0;
    for (const VoxelsFromTexture* field : TasksOf<VoxelsFromTexture>(*level))
        toDig += size_t(std::count(field->targetVoxelsState.begin(), field->targetVoxelsState.end(), true));
    EXPECT_GT(float(holes[0]->maxDirt), blade->maxDirtInBlade) << "one load would fill it";
    EXPECT_GE(toDig, size_t(holes[0]->maxDirt)) << "both trenches together cannot fill it";
}

class StraightDigLevelsTest : public DigLevelsTest {};

// A good player's run: blade down, straight ahead through the dig and over any filled hole to
// the end point. Every task comes out Perfect and the dozer stays on the ground.
TEST_P(StraightDigLevelsTest, DrivingStraightThroughWithTheBladeDownIsPerfect) {
    const DigLevel& want = GetParam();
    LevelBase* level = LoadLevel(want.name);
    ASSERT_TRUE(level);
    const GameObject* end = nullptr;
    for (Transform* child : level->transform()->children())
        if (child->gameObject()->name() == "End Point") end = child->gameObject();
    ASSERT_TRUE(end);
    auto prefab = engine().resources().Load<Prefab>("Dozer");
    ASSERT_TRUE(prefab);
    GameObject* root = Instantiate(*prefab, level->dozerStartPos->position(), level->dozerStartPos->rotation());
    ASSERT_TRUE(root);
    auto* dozer = root->GetComponent<DozerController>();
    root->GetComponent<DozerUserControl>()->canDrive = true;
    Step(25, kStep);
    auto* painter = root->GetComponentInChildren<CollisionPainter>(true);
    auto* cutter = root->GetComponentInChildren<CubePlow>(true);
    ASSERT_TRUE(painter && cutter);
    EXPECT_EQ(dozer->plowControl.Get(), want.paintedLane ? static_cast<Component*>(painter) : cutter)
        << "a painted lane switches the dozer to its painting blade";
    EXPECT_EQ(painter->enabled(), want.paintedLane);
    EXPECT_EQ(cutter->enabled(), !want.paintedLane);
    Sticks(0.0f, 1.0f);
    Step(5, kStep);
    Sticks(0.0f, 0.0f);
    Step(100, kStep);
    ASSERT_TRUE(dozer->bladeControl->bladeDown);

    Sticks(1.0f, 0.0f);
    const float endZ = end->transform()->position().z;
    for (int i = 0; i < int(40.0 / kStep) && dozer->transform()->position().z < endZ; ++i) Step(1, kStep);
    Sticks(0.0f, 0.0f);
    EXPECT_GE(dozer->transform()->position().z, endZ) << "reached the end point";
    EXPECT_GT(dozer->transform()->position().y, 0.0f) << "still on the ground";
    for (FillHole* hole : TasksOf<FillHole>(*level)) EXPECT_TRUE(hole->completed);
    if (CubeTerrainGenerator* block = CubeTerrainGenerator::instance.Get()) {
        for (size_t n = 0; n + 1 < block->cubes.size(); ++n) EXPECT_TRUE(block->cubes[n]->isDug) << n;
    }
    if (want.heightmap) {
        auto* ground = GameObject::FindObjectOfType<TerrainDeformer>();
        ASSERT_TRUE(ground && ground->terr);
        // The ridge's crest, once 0.8 m above the field, is dug down along the dozer's way.
        const Terrain& t = *ground->terr;
        EXPECT_LT(t.SampleHeight({0, 0, 6.5f}), 0.4f);
        EXPECT_GT(t.SampleHeight({6, 0, 6.5f}), 0.7f) << "away from the blade's path the ridge stands";
    }
    for (TileTerrainTask* tiles : TasksOf<TileTerrainTask>(*level)) {
        EXPECT_TRUE(tiles->completed) << "every voxel in its target state";
        // The uncovered second layer was shown as the top one was cut, and the kept edges stand.
        size_t kept = 0;
        for (const auto& voxel : tiles->controller->loadedCubes) kept += voxel && !voxel->isDug ? 1 : 0;
        EXPECT_EQ(kept, 2u * 2u * 7u + 1u) << "two edge columns, two layers, seven long, and the bedrock";
    }
    level->EndLevel(false);
    for (const auto& task : level->Tasks) EXPECT_EQ(task->grade, Grade::Perfect) << task->gameObject()->name();
    EXPECT_EQ(level->GetGrade(), Grade::Perfect);

    // The level goes: the voxel blade works again.
    Destroy(level->gameObject());
    Step(1, kStep);
    EXPECT_EQ(dozer->plowControl.Get(), cutter);
    EXPECT_TRUE(cutter->enabled());
    EXPECT_FALSE(painter->enabled());
}

std::string LevelName(const ::testing::TestParamInfo<DigLevel>& info) { return info.param.name; }

std::vector<DigLevel> StraightLevels() {
    std::vector<DigLevel> out;
    for (const DigLevel& level : kLevels)
        if (level.straight) out.push_back(level);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, DigLevelsTest, ::testing::ValuesIn(kLevels), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, StraightDigLevelsTest, ::testing::ValuesIn(StraightLevels()), LevelName);

}  // namespace

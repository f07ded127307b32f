// Every level the "Game" scene draws from its pools: it loads with its LevelBase, says what it
// asks in both languages, keeps its end flag clear of its target areas and piles, and any
// terrain file it builds names scenery that exists and comes with the level.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/testing/LogCapture.h"
#include "game/EndPoint.h"
#include "game/LevelBase.h"
#include "game/PushTargetArea.h"
#include "game/PushableDirt.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainController.h"
#include "terrain/TileTerrainTask.h"

namespace {

using namespace engine;
using nlohmann::json;

json ReadJson(const std::string& relative) {
    std::ifstream in(engine::testing::ProjectAssetsPath() / relative);
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// The GameController's two pools as the shipped scene names them.
std::vector<std::string> PoolLevels() {
    const json scene = ReadJson("Scenes/Game.scene.json");
    std::vector<std::string> names;
    if (!scene.is_object()) return names;
    for (const json& object : scene["objects"])
        for (const json& component : object.value("components", json::array()))
            if (component.value("type", "") == "GameController")
                for (const char* pool : {"easyLevelNames", "hardLevelNames"})
                    for (const json& name : component.value(pool, json::array())) names.push_back(name);
    return names;
}

// Keys of the overlay's table whose English and Spanish texts are both there.
std::set<std::string> TranslatedKeys() {
    std::set<std::string> keys;
    const json table = ReadJson("Resources/OKVLocalizationFile.json");
    if (!table.is_object()) return keys;
    for (const json& item : table["items"])
        if (!item.value("English", "").empty() && !item.value("Spanish", "").empty())
            keys.insert(item.value("Key", ""));
    return keys;
}

bool OverlapOnTheGround(const Bounds& a, const Bounds& b) {
    return a.Min().x < b.Max().x && b.Min().x < a.Max().x && a.Min().z < b.Max().z && b.Min().z < a.Max().z;
}

class LevelPoolsTest : public GameTest {
protected:
    LevelPoolsTest() {
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<PhysicsWorld>();  // colliders' bounds
    }
};

TEST_F(LevelPoolsTest, EveryPooledLevelLoadsSaysWhatItAsksAndKeepsItsFlagClear) {
    const std::vector<std::string> names = PoolLevels();
    ASSERT_FALSE(names.empty()) << "no pools in the Game scene";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a level in two pools";
    const std::set<std::string> translated = TranslatedKeys();
    ASSERT_TRUE(translated.count("TaskReachFlag") && translated.count("TaskReachFlagOnly"));
    int areasChecked = 0, terrainsChecked = 0;

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        engine::testing::LogCapture log;
        auto prefab = engine().resources().Load<Prefab>("Levels/" + name);
        ASSERT_TRUE(prefab);
        GameObject* root = Instantiate(*prefab);
        ASSERT_TRUE(root);
        Step(3, 0.02);  // tasks found, terrain built, its scenery placed
        const LevelBase* level = root->GetComponent<LevelBase>();
        ASSERT_TRUE(level);
        ASSERT_TRUE(level->dozerStartPos);

        for (const auto& task : level->Tasks) {
            ASSERT_TRUE(task);
            EXPECT_TRUE(translated.count(task->summaryKey())) << task->summaryKey() << " has no text in both languages";
        }

        const auto ends = root->GetComponentsInChildren<EndPoint>();
        ASSERT_EQ(ends.size(), 1u);
        const auto* flag = ends[0]->GetComponent<BoxCollider>();
        ASSERT_TRUE(flag);
        for (const PushTargetArea* area : root->GetComponentsInChildren<PushTargetArea>()) {
            const auto* box = area->GetComponent<BoxCollider>();
            ASSERT_TRUE(box);
            EXPECT_FALSE(OverlapOnTheGround(flag->bounds(), box->bounds()))
                << "the flag overlaps " << area->gameObject()->name();
            ++areasChecked;
        }
        for (const PushableDirt* pile : root->GetComponentsInChildren<PushableDirt>()) {
            const auto* box = pile->GetComponent<BoxCollider>();
            ASSERT_TRUE(box);
            EXPECT_FALSE(OverlapOnTheGround(flag->bounds(), box->bounds()))
                << "the flag overlaps " << pile->gameObject()->name();
        }

        // A terrain file names its scenery; the scenery is placed inside the level.
        auto checkScenery = [&](const TerrainData& data, const GameObject* scenery) {
            ASSERT_TRUE(data.levelEnvironmentPrefab && !data.levelEnvironmentPrefab->empty());
            EXPECT_TRUE(engine().resources().Load<Prefab>(*data.levelEnvironmentPrefab))
                << *data.levelEnvironmentPrefab;
            ASSERT_TRUE(scenery);
            EXPECT_TRUE(scenery->transform()->IsChildOf(root->transform()));
            ++terrainsChecked;
        };
        if (const CubeTerrainGenerator* block = CubeTerrainGenerator::instance.Get()) {
            ASSERT_TRUE(block->terrainLoaded);
            checkScenery(block->terrainData, block->environmentObject.Get());
        }
        if (const TerrainController* tiles = TerrainController::instance.Get()) {
            ASSERT_TRUE(tiles->terrainLoaded);
            checkScenery(tiles->currentTerrain, tiles->environmentObject.Get());
        }
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());

        Destroy(root);
        Step(1, 0.02);
        EXPECT_FALSE(CubeTerrainGenerator::instance.Get() || TerrainController::instance.Get())
            << "the level's terrain goes with it";
    }
    EXPECT_GT(areasChecked, 0);
    EXPECT_GT(terrainsChecked, 0);
}

// A block with gaps to fill and nothing to dig asks for filling; any other for its shape.
TEST(TileTerrainTaskSummary, AskForFillingOnlyWhenNothingIsToBeDug) {
    struct Case {
        std::vector<bool> present, wanted;
        bool fillOnly;
    } cases[] = {
        {{true, false, true}, {true, true, true}, true},    // one gap to fill
        {{true, true, true}, {true, false, true}, false},   // one tile to dig
        {{true, false, true}, {false, true, true}, false},  // both: a shape to match
        {{true, true}, {true, true}, false},                // nothing to do
    };
    for (const Case& c : cases) {
        TerrainData data;
        data.cubes = c.present;
        data.targetState = c.wanted;
        EXPECT_EQ(TileTerrainTask::OnlyWantsFilling(data), c.fillOnly);
    }
}

}  // namespace

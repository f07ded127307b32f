// The game controller's guards and its handling of level templates that cannot be played,
// on a bare scene of small templates (no dozer: the test calls the end paths itself).
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/GameController.h"
#include "game/GlobalData.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

class GameControllerTest : public ::testing::Test {
protected:
    engine::testing::TempDir assets{"game-assets"};
    std::unique_ptr<engine::testing::HeadlessEngine> headless;
    engine::testing::LogCapture log;
    GameController* controller = nullptr;

    void WriteLevel(const std::string& name, bool withLevelBase) {
        std::filesystem::create_directories(assets / "Resources/Levels");
        const std::string base = withLevelBase ? R"({"type": "LevelBase", "dozerStartPos": ")" + name +
                                                     R"(/Start", "fallTween": ")" + name + R"("},)"
                                               : "";
        std::ofstream(assets / ("Resources/Levels/" + name + ".prefab.json"))
            << R"({"name": ")" << name << R"(", "components": [)" << base
            << R"({"type": "TweenPosition", "to": [0, -10, 0], "duration": 1}],
                  "children": [{"name": "Start"}, {"name": "Hole", "components": [{"type": "FillHole", "maxDirt": 1}]}]})";
    }

    void StartGame(std::vector<std::string> easy, std::vector<std::string> hard) {
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        RegisterEverything(headless->engine().componentRegistry());
        headless->engine().scenes().NewEmptyScene("Game");
        Random::InitState(3);
        GameObject* object = GameObject::Create("GameController");
        object->SetActive(false);
        controller = object->AddComponent<GameController>();
        controller->easyLevelNames = std::move(easy);
        controller->hardLevelNames = std::move(hard);
        object->SetActive(true);
    }
    // Steps until the next level is open for driving, or the game has ended. Templates load on a
    // worker thread, which may take many of these very short frames.
    bool StepUntilOpen() {
        for (int i = 0; i < 200000; ++i) {
            headless->Step(1, 0.02);
            if (!GameController::instance) return false;  // the game ended
            // Open: the fail zones count and neither end path has fired yet.
            if (controller->canFail && !controller->failZoneHit && !controller->hitEnd) return true;
        }
        return false;
    }
    void StepUntilRecorded(size_t count) {
        for (int i = 0; i < 200000 && controller->levelGrades.size() < count; ++i) headless->Step(1, 0.02);
    }
};

TEST_F(GameControllerTest, EndPathsRecordALevelOnceAndAfterAFailZoneTheEndPointCountsForNothing) {
    for (const char* name : {"E1", "E2", "E3", "E4", "E5", "E6", "H1", "H2", "H3"}) WriteLevel(name, true);
    StartGame({"E1", "E2", "E3", "E4", "E5", "E6"}, {"H1", "H2", "H3"});

    controller->FailZoneHit("Drop-off");  // before the level opens: counts for nothing
    for (int i = 0; i < 200000 && !controller->currentLevel; ++i) headless->Step(1, 0.02);
    ASSERT_TRUE(controller->currentLevel) << "the first level is arriving";
    controller->EndPointHit();
    ASSERT_TRUE(StepUntilOpen());
    EXPECT_TRUE(controller->levelGrades.empty()) << "an end point before the level opens counts for nothing";
    EXPECT_FALSE(controller->failZoneHit);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    controller->FailZoneHit("Drop-off");
    headless->StepSeconds(1.0, 0.02);
    controller->EndPointHit();  // the dozer's blade reaches the end point while it falls
    controller->FailZoneHit("Drop-off");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "time runs on while the dozer falls";
    StepUntilRecorded(1);
    headless->StepSeconds(1.0, 0.02);
    ASSERT_EQ(controller->levelGrades.size(), 1u);
    EXPECT_EQ(controller->levelGrades[0], Grade::Failed);
    EXPECT_TRUE(GlobalData::disablePause);

    ASSERT_TRUE(StepUntilOpen());
    controller->EndPointHit();
    controller->EndPointHit();
    controller->FailZoneHit("Drop-off");
    headless->StepSeconds(3.0, 0.02);
    EXPECT_EQ(controller->levelGrades.size(), 2u);
    EXPECT_FALSE(controller->failZoneHit);
}

TEST_F(GameControllerTest, UnplayableTemplatesAreLoggedAndTheNextLevelIsTaken) {
    for (const char* name : {"E1", "E2", "E3", "E4", "E5", "H1", "H2", "H3"}) WriteLevel(name, true);
    WriteLevel("NoBase", false);
    StartGame({"E1", "E2", "Missing", "E3", "E4", "E5"}, {"H1", "NoBase", "H2", "H3"});
    while (StepUntilOpen()) controller->EndPointHit();

    EXPECT_TRUE(
        log.Contains("level 'Missing' cannot be played and its pool has no other; the game goes on with 8 levels"));
    EXPECT_EQ(controller->levelGrades.size(), 8u) << "no easy name was left to stand in";
    for (const std::string& name : controller->levelNames) {
        EXPECT_NE(name, "Missing");
        EXPECT_NE(name, "NoBase") << "a template without LevelBase is never played";
    }
    // The seeded shuffle draws "NoBase" among the three hard levels; the spare stands in.
    EXPECT_TRUE(log.Contains("level template 'Levels/NoBase' has no LevelBase at its root"));
    EXPECT_TRUE(log.Contains("level 'NoBase' cannot be played; taking 'H1' instead"));
    EXPECT_EQ(GameObject::FindObjectsOfType<LevelBase>(true).size(), 0u);
}

}  // namespace

// The bot's watchdog: a run that cannot progress ends with one error saying what it is stuck
// on and a non-zero exit code, instead of running frames for ever.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/AutoplayDriver.h"
#include "game/GameController.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

class AutoplayWatchdogTest : public GameTest {
protected:
    AutoplayDriver* AddBot() {
        GameObject* bot = GameObject::Create("Autoplay");
        DontDestroyOnLoad(bot);
        auto* driver = bot->AddComponent<AutoplayDriver>();
        driver->quitInScene = "Feedback";
        driver->stallSeconds = 10.0f;
        return driver;
    }
    // Steps until the run is asked to stop, at most `seconds`.
    void RunFor(double seconds) {
        for (double t = 0; t < seconds && !engine().quitRequested(); t += 0.1) Step(1, 0.1);
    }
    void ExpectStalled(const std::string& reason) {
        EXPECT_TRUE(engine().quitRequested());
        EXPECT_EQ(engine().exitCode(), AutoplayDriver::kStalledExitCode);
        const auto errors = log.Lines(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back().rfind("Autoplay: no progress for 10 s: ", 0), 0u) << errors.back();
        EXPECT_NE(errors.back().find(reason), std::string::npos) << errors.back();
        EXPECT_EQ(log.Count("Autoplay: no progress"), 1u);
    }
};

TEST_F(AutoplayWatchdogTest, ASceneWithoutAGameControllerEnds) {
    AddBot();
    RunFor(9.0);
    EXPECT_FALSE(engine().quitRequested()) << "not before the stall time";
    RunFor(60.0);
    ExpectStalled("has no game controller");
}

TEST_F(AutoplayWatchdogTest, EmptyLevelPoolsEnd) {
    AddBot();
    GameObject::Create("Game")->AddComponent<GameController>();
    RunFor(60.0);
    ExpectStalled("the game controller has no levels to play");
}

TEST_F(AutoplayWatchdogTest, AGameWhoseEndSceneIsMissingEnds) {
    AddBot();
    auto* controller = GameObject::Create("Game")->AddComponent<GameController>();
    Step(30, 0.1);  // started, found nothing to play
    controller->levelNames = {"Only"};
    controller->levelGrades = {Grade::OK};
    RunFor(60.0);
    ExpectStalled("the game has ended but scene 'Feedback' did not load");
}

TEST_F(AutoplayWatchdogTest, AGameWithoutItsDozerEnds) {
    // As when the scene's Dozer template is missing: the level loads and opens, and nothing
    // ever drives it to its end.
    AddBot();
    auto* controller = GameObject::Create("Game")->AddComponent<GameController>();
    controller->easyLevelNames = {"EasyDogleg"};
    RunFor(60.0);
    EXPECT_TRUE(controller->currentLevel) << "the level itself was loaded";
    ExpectStalled("level 1 'EasyDogleg' is running but there is no dozer (the Dozer template missing?)");
}

TEST_F(AutoplayWatchdogTest, ProgressKeepsTheRunGoing) {
    AutoplayDriver* bot = AddBot();
    auto* controller = GameObject::Create("Game")->AddComponent<GameController>();
    for (int level = 0; level < 10; ++level) {
        controller->currentLevelIndex = level;  // a level ends every 8 s
        Step(80, 0.1);
    }
    EXPECT_FALSE(engine().quitRequested());
    EXPECT_EQ(bot->gamesPlayed(), 0);
}

}  // namespace

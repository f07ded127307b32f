// The per-level state hashes are those of the game being played: a process that plays game
// after game (--games N) starts a new list with each game instead of keeping every one.
#include <gtest/gtest.h>

#include "app/GameStateHash.h"
#include "app/Registration.h"
#include "engine/core/Engine.h"
#include "engine/testing/EngineFixture.h"
#include "game/GameController.h"

using namespace engine;

namespace {

class LevelStateLogTest : public engine::testing::EngineTest {
protected:
    LevelStateLogTest() { RegisterAllComponents(engine().componentRegistry()); }
    // A game controller that has recorded `levels` levels.
    GameController* GameWith(int levels) {
        GameObject* game = GameObject::Create("Game");
        auto* controller = game->AddComponent<GameController>();
        Step(2, 0.1);  // started (it finds no level pools), the instance claimed
        for (int i = 0; i < levels; ++i) {
            controller->levelNames.push_back("Level" + std::to_string(i));
            controller->levelGrades.push_back(Grade::OK);
        }
        Step(1, 0.1);
        return controller;
    }
};

TEST_F(LevelStateLogTest, ANewGameStartsANewListOfHashes) {
    GameObject* logger = GameObject::Create("StateLog");
    auto* stateLog = logger->AddComponent<LevelStateLog>();
    GameController* first = GameWith(3);
    EXPECT_EQ(stateLog->hashes.size(), 3u);
    EXPECT_EQ(log.Count("State hash after level"), 3u);

    engine::Destroy(first->gameObject());
    Step(1, 0.1);
    GameWith(2);
    EXPECT_EQ(stateLog->hashes.size(), 2u) << "only the second game's levels";
    EXPECT_EQ(log.Count("State hash after level"), 5u) << "every level is still logged";
}

}  // namespace

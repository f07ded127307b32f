// The autoplay bot plays each of these levels alone (as --level does) to Perfect without
// damage: the pile levels whose flags lie beyond their areas, the gate and pond yard, and the
// block whose gap the pile fills back.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"
#include "game/Grade.h"

namespace {

class LevelBotTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelBotTest, TheBotReachesPerfectWithoutDamage) {
    GameRunOptions options;
    options.level = GetParam();
    options.autoplay = true;
    const GameRun run = RunGame(options);
    ASSERT_TRUE(run.passed) << run.message;
    ASSERT_EQ(run.levelGrades.size(), 1u);
    EXPECT_EQ(Grade(run.levelGrades[0]), Grade::Perfect);
    EXPECT_EQ(run.levelDamages[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBotTest,
                         ::testing::Values("EasyStraightPush", "EasyDogleg", "EasyTwoPiles", "HardSlalom",
                                           "HardGateYard", "HardPatchTiles"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

// The autoplay bot plays each of these levels alone (as --level does) to Perfect without
// damage: the pile levels whose flags lie beyond their areas, the gate and pond yard, the block
// whose gap the pile fills back, and the posts the blade passes only twisted.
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
                                           "HardGateYard", "HardPatchTiles", "EasyTwistGap", "EasyCauseway"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Straight, the blade is wider than the opening between the posts: driving on gets nowhere.
TEST(EasyTwistGap, TheStraightBladeDoesNotPassThePosts) {
    GameRunOptions options;
    options.level = "EasyTwistGap";
    const GameRun run = RunGameScript(R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
stick left 0 1 for 15s
wait 2s
expect text Canvas/LevelCaption "Level 1 of 1"
quit
)",
                                      options);
    ASSERT_TRUE(run.passed) << run.message;
    EXPECT_TRUE(run.levelGrades.empty()) << "the level never reached its end";
}

// The big dig block keeps its voxels as plain data with objects only near the dozer: the bot
// still cuts into it, and two runs with one seed cut the same voxels to the same state.
TEST(DigBigBlock, TheBotDigsAndTwoRunsAgree) {
    GameRunOptions options;
    options.level = "DigBigBlock";
    options.autoplay = true;
    options.maxFrames = 900;
    const GameRun first = RunGame(options);
    const GameRun second = RunGame(options);
    ASSERT_EQ(first.frames, 900u) << first.message;
    EXPECT_GT(first.cubeVoxelsDug, 0);
    EXPECT_EQ(second.cubeVoxelsDug, first.cubeVoxelsDug);
    EXPECT_EQ(second.stateHash, first.stateHash);
}

}  // namespace

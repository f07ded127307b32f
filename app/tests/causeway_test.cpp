// EasyCauseway: the pile is left in its area and the dozer squeezes past it to the flag
// beyond; the autoplay bot plays it to Perfect that way.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"
#include "game/Grade.h"

TEST(EasyCauseway, TheBotLeavesThePileInItsAreaAndReachesTheFlagBeyondForPerfect) {
    GameRunOptions options;
    options.level = "EasyCauseway";
    options.autoplay = true;
    const GameRun run = RunGame(options);
    ASSERT_TRUE(run.passed) << run.message;
    ASSERT_EQ(run.levelGrades.size(), 1u);
    EXPECT_EQ(Grade(run.levelGrades[0]), Grade::Perfect);
    EXPECT_EQ(run.levelDamages[0], 0);
}

// Pushing the pile straight on carries it through its area to the flag: the level ends with
// the pile in the blade, past the area, which the grade panel calls not delivered.
TEST(EasyCauseway, PushingThePileStraightToTheFlagDoesNotDeliverIt) {
    GameRunOptions options;
    options.level = "EasyCauseway";
    const GameRun run = RunGameScript(R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
stick left 0 1 for 12s
wait text Canvas/GradePanel/Detail "Push the pile onto its marked area: pile not delivered" timeout 10s
expect text Canvas/GradePanel/Title "Failed"
quit
)",
                                      options);
    EXPECT_TRUE(run.passed) << run.message;
}

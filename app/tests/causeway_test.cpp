// EasyCauseway: the pile is left in its area and the dozer squeezes past it to the flag
// beyond (the autoplay bot's Perfect there is in level_bot_test's table).
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"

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

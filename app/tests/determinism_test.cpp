// A seeded game on a fixed clock is the same game every time: the bot's whole game three
// times in one process gives the same levels, grades, damages, frames and state hashes.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"

namespace {

TEST(Determinism, TheSeededBotGameRepeatsExactly) {
    GameRunOptions options;
    options.autoplay = true;
    const GameRun first = RunGame(options);
    ASSERT_TRUE(first.passed) << "the bot's game did not end within " << options.maxFrames << " frames";
    ASSERT_EQ(first.levelHashes.size(), 9u);
    for (int again = 0; again < 2; ++again) {
        const GameRun run = RunGame(options);
        EXPECT_EQ(run.frames, first.frames);
        EXPECT_EQ(run.levelNames, first.levelNames);
        EXPECT_EQ(run.levelGrades, first.levelGrades);
        EXPECT_EQ(run.levelDamages, first.levelDamages);
        EXPECT_EQ(run.levelHashes, first.levelHashes);
        EXPECT_EQ(run.stateHash, first.stateHash);
    }
}

}  // namespace

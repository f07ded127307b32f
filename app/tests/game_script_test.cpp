// Scripts played in the game's real set-up, headless: the pause-and-retry example, and taps
// that cannot land failing with their line.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"
#include "engine/core/AtomicFile.h"

namespace {

std::string Example(const char* name) {
    auto text = engine::ReadTextFile(std::string(TESSVALE_SOURCE_DIR) + "/examples/" + name);
    return text ? *text : std::string();
}

TEST(GameScript, PauseAndRetryFromTheMainMenuPasses) {
    const std::string script = Example("pause-retry.txt");
    ASSERT_FALSE(script.empty());
    GameRunOptions options;
    options.scene = "MainMenu";
    const GameRun run = RunGameScript(script, options);
    EXPECT_TRUE(run.passed) << run.message;
}

// The pause panel waits below the screen until the game is paused; its buttons cannot be
// tapped then, and a name that is not there fails too. Each names its line.
TEST(GameScript, TapsThatCannotLandFailWithTheirLine) {
    struct Case {
        const char* tap;
        const char* reason;
    } cases[] = {
        {"tap Canvas/PausePanel/Retry", "'Canvas/PausePanel/Retry' is off screen"},
        {"tap Canvas/PausePanel/Nothing", "no object 'Canvas/PausePanel/Nothing'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        const std::string script = std::string("# the first level\n"
                                               "wait tappable Canvas/GameUI/PauseButton timeout 30s\n") +
                                   c.tap + "\nquit\n";
        const GameRun run = RunGameScript(script);
        EXPECT_FALSE(run.passed);
        EXPECT_EQ(run.line, 3);
        EXPECT_NE(run.message.find(std::string("script:3: ") + c.tap + ": " + c.reason), std::string::npos)
            << run.message;
    }
}

TEST(GameScript, AScriptThatDoesNotParseIsRefusedWithItsLine) {
    const GameRun run = RunGameScript("wait 1s\nkey press Hyperspace\n");
    EXPECT_FALSE(run.parsed);
    EXPECT_FALSE(run.passed);
    EXPECT_EQ(run.line, 2);
    EXPECT_EQ(run.message, "script:2: unknown key 'Hyperspace'");
}

}  // namespace

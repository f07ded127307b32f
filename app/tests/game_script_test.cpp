// Scripts played in the game's real set-up, headless: the examples (pause and retry from the
// main menu; a level dug by hand), and taps that cannot land failing with their line.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"
#include "engine/core/AtomicFile.h"

namespace {

// Plays examples/NAME; an example that cannot be read fails the run.
GameRun PlayExample(const char* name, GameRunOptions options) {
    auto text = engine::ReadTextFile(std::string(TESSVALE_SOURCE_DIR) + "/examples/" + name);
    if (!text || text->empty()) {
        GameRun missing;
        missing.message = std::string("examples/") + name + " not read";
        return missing;
    }
    return RunGameScript(*text, std::move(options));
}

TEST(GameScript, TheExamplesPass) {
    GameRunOptions fromMenu;
    fromMenu.scene = "MainMenu";
    const GameRun retry = PlayExample("pause-retry.txt", fromMenu);
    EXPECT_TRUE(retry.passed) << retry.message;

    GameRunOptions trench;
    trench.level = "DigTrench";
    const GameRun dig = PlayExample("dig-trench-by-hand.txt", trench);
    EXPECT_TRUE(dig.passed) << dig.message;
    EXPECT_EQ(dig.levelGrades, std::vector<int>{4}) << "dug by hand, the trench is Perfect";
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
        const std::string script = std::string(
                                       "# the first level\n"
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

// A level says what it asks (the task line under the caption, in the player's language) and
// the grade panel says how each task went, or why the level failed.
#include <gtest/gtest.h>

#include "app/testing/GameScript.h"
#include "engine/testing/TempDir.h"

namespace {

// Plays one level, as --level does.
GameRunOptions OneLevel(const char* name, std::string dataDir = {}) {
    GameRunOptions options;
    options.level = name;
    options.dataDir = std::move(dataDir);
    return options;
}

constexpr const char* kLevelOpens = R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
)";

TEST(LevelBriefing, TheTaskLineSaysWhatThePushLevelAsks) {
    const GameRun run = RunGameScript(std::string(kLevelOpens) + R"(
expect text Canvas/LevelCaption "Level 1 of 1"
expect text Canvas/LevelCaption/LevelTask "Push the pile onto its marked area, then reach the orange flag"
quit
)",
                                      OneLevel("EasyStraightPush"));
    EXPECT_TRUE(run.passed) << run.message;
}

// A level's own ask comes first, then its tasks'; a tile block with only a gap asks to fill it.
TEST(LevelBriefing, TheTaskLineStartsWithTheLevelsOwnAskAndNamesAGapToFill) {
    const GameRun twist = RunGameScript(std::string(kLevelOpens) + R"(
expect text Canvas/LevelCaption/LevelTask "Twist the blade (Z / C) to fit between the posts, fill the hole with dirt, then reach the orange flag"
quit
)",
                                        OneLevel("EasyTwistGap"));
    EXPECT_TRUE(twist.passed) << twist.message;
    const GameRun gap = RunGameScript(std::string(kLevelOpens) + R"(
expect text Canvas/LevelCaption/LevelTask "Drop the pile into the gap in the block, then reach the orange flag"
quit
)",
                                      OneLevel("HardPatchTiles"));
    EXPECT_TRUE(gap.passed) << gap.message;
}

TEST(LevelBriefing, DrivingOffTheCausewaySaysTheDozerFellOff) {
    const GameRun run = RunGameScript(std::string(kLevelOpens) + R"(
stick left 1 0.6 for 4s
wait text Canvas/GradePanel/Detail "The dozer fell off the level" timeout 15s
expect text Canvas/GradePanel/Title "Failed"
quit
)",
                                      OneLevel("EasyCauseway"));
    EXPECT_TRUE(run.passed) << run.message;
}

TEST(LevelBriefing, TheTaskLineFollowsTheChosenLanguage) {
    const engine::testing::TempDir data{"briefing-data"};
    GameRunOptions menu;
    menu.scene = "MainMenu";
    menu.dataDir = data.Path().string();
    const GameRun choose = RunGameScript(R"(
wait tappable Canvas/SettingsButton timeout 10s
tap Canvas/SettingsButton
wait tappable Canvas/Settings/Language timeout 5s
tap Canvas/Settings/Language
wait text Canvas/Settings/Language/Label "Idioma: Español" timeout 2s
quit
)",
                                         menu);
    ASSERT_TRUE(choose.passed) << choose.message;

    const GameRun run = RunGameScript(std::string(kLevelOpens) + R"(
expect text Canvas/LevelCaption/LevelTask "Empuja el montón hasta su zona marcada, y luego llega a la bandera naranja"
quit
)",
                                      OneLevel("EasyStraightPush", data.Path().string()));
    EXPECT_TRUE(run.passed) << run.message;
}

}  // namespace

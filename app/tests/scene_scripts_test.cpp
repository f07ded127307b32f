// The scenes played end to end as input scripts, in the game's real set-up: taps on their
// buttons, keys and the gamepad's sticks, as a player gives them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "app/testing/GameScript.h"
#include "game/GlobalData.h"

namespace {

// Plays whole scenes by handing text scripts to RunGameScript and checking the result it returns.
// Each table row pairs a start scene with a script, and one parameterized test runs them all: it
// resets the game's globals, puts the ad window's path in place of the $AD marker, plays the
// script and checks parsing before success. The standalone tutorial test at the end takes the same
// route with a script of its own. The reset has to come before each run, because GlobalData is
// static and outlives the run that changed it.
struct SceneScript {
    // Printed on failure and also turned into the test's name, so two rows must still differ once
    // everything but letters and digits is removed.
    const char* name;
    const char* scene;  // where it starts
    // May contain $AD, which WithAdPath expands before the script is played.
    const char* script;
};

// Rows don't depend on each other's order, as each starts from reset globals. The waits in a
// script carry meaning: in the tutorial row three bursts of 0.3s give 0.9s of driving, short of a
// second, and the fourth brings it to 1.2s.
const SceneScript kScripts[] = {
    {"menu, intro and into the game", "MainMenu", R"(
        wait 1s
        tap Canvas/Start
        wait scene Intro timeout 5s
        wait 0.5s
        expect no object Canvas/ScreenButton     # hidden until the intro has played
        wait tappable "$AD/CloseButton" timeout 5s   # a sponsor's full-screen ad first, once a run
        wait 2s
        expect no object Canvas/ScreenButton     # the intro waits for the ad
        tap "$AD/CloseButton"
        wait tappable Canvas/ScreenButton timeout 10s
        tap Canvas/ScreenButton
        wait scene Game timeout 5s
        wait text Canvas/LevelCaption "Level 1 of 9" timeout 10s
        wait tappable Canvas/GameUI/PauseButton timeout 20s
        quit
    )"},
    {"the results lead home", "Feedback", R"(
        wait tappable Canvas/Home timeout 20s    # once the results are revealed
        tap Canvas/Home
        wait scene MainMenu timeout 5s
        wait tappable Canvas/Start timeout 5s
        quit
    )"},
    {"menu, tutorial and back through the pause panel", "MainMenu", R"(
        wait 1s
        tap Canvas/Tutorial
        wait scene Tutorial timeout 5s
        wait tappable Canvas/GameUI/PauseButton timeout 5s
        tap Canvas/GameUI/PauseButton
        wait 0.5s
        expect text Canvas/PausePanel/Title "Paused"
        tap Canvas/PausePanel/Menu
        wait scene MainMenu timeout 5s
        quit
    )"},
    {"a pause during a level, the main menu, and back into a game", "Game", R"(
        wait tappable Canvas/GameUI/PauseButton timeout 20s
        key press Escape
        wait 0.5s
        tap Canvas/PausePanel/Continue
        key press Escape                          # the keys follow the panel, whoever closed it
        wait 0.5s
        tap Canvas/PausePanel/Menu
        wait scene MainMenu timeout 5s
        key press Return
        wait scene Intro timeout 5s
        wait tappable "$AD/CloseButton" timeout 5s
        key press Escape                          # closes the full-screen ad
        wait tappable Canvas/ScreenButton timeout 10s
        key press Space
        wait load Game timeout 5s
        wait text Canvas/LevelCaption "Level 1 of 9" timeout 10s
        quit
    )"},
    {"the reload button opens the first scene at once", "MainMenu", R"(
        wait 1.5s
        tap Canvas/CreditsButton
        expect object Canvas/Credits
        tap Canvas/Reload
        expect no object Canvas/Credits           # a fresh menu at once: no fade
        expect scene MainMenu
        quit
    )"},
    {"the tutorial's lessons, then its end point leads home", "Tutorial", R"(
        wait 4s                                   # the engine starts, the drive lesson begins
        stick left 0 1 for 0.3s                   # three short bursts: not yet a second
        wait 0.3s
        stick left 0 1 for 0.3s
        wait 0.3s
        stick left 0 1 for 0.3s
        wait 4s
        stick left 0 1 for 0.3s                   # the fourth passes a second of driving
        wait 3.5s                                 # praise, then the blade lesson
        axis PlowControl -1 for 0.5s              # raising a blade that is up counts for nothing
        axis PlowControl 1 for 0.5s               # lowered
        axis PlowControl -1 for 0.5s              # and raised: done
        wait 7s                                   # the closing lesson and the hint signs
        stick left 0 1 for 12s                    # down the road into the end point (about 10 s)
        wait scene MainMenu timeout 15s
        quit
    )"},
};

class SceneScripts : public ::testing::TestWithParam<SceneScript> {};

// The intro's full-screen ad window in the overlay.
constexpr std::string_view kAdWindow = "KestravaOverlay/KestravaCanvas/KestravaContainer/SponsorAds/FullScreenAd_A";

// Takes the script by value, so the replacements are made in a copy and the table's literal stays
// as it is.
std::string WithAdPath(std::string script) {
    // The search resumes where the path was just inserted, so it ends only because kAdWindow
    // itself contains no "$AD". A script without the marker comes back unchanged.
    for (size_t at = script.find("$AD"); at != std::string::npos; at = script.find("$AD", at))
        script.replace(at, 3, kAdWindow);
    return script;
}

// Each script is a fresh run of the game: the once-a-run full-screen ad shows again.
void FreshRun() {
    GlobalData::Reset();
    // Scripts that pass through Intro wait for the ad's close button; a flag left true by an
    // earlier test in the same process would make that wait time out.
    GlobalData::sawAdThisGame = false;
}

TEST_P(SceneScripts, Pass) {
    FreshRun();
    GameRunOptions options;
    options.scene = GetParam().scene;
    const GameRun run = RunGameScript(WithAdPath(GetParam().script), options);
    // A script that can't be read stops the test here, so a typing mistake isn't reported as a
    // failure of the game.
    ASSERT_TRUE(run.parsed) << run.message;
    EXPECT_TRUE(run.passed) << GetParam().name << ": " << run.message;
}

// GoogleTest accepts no spaces or punctuation in parameter names, so "menu, intro and into the
// game" becomes "menuintroandintothegame".
INSTANTIATE_TEST_SUITE_P(Scenes, SceneScripts, ::testing::ValuesIn(kScripts), [](const auto& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// Before the lessons are done, the tutorial's end point counts for nothing.
TEST(TutorialScript, TheEndPointIsIgnoredBeforeTheLessonsAreDone) {
    FreshRun();
    GameRunOptions options;
    options.scene = "Tutorial";
    // The stick is held for 13s, against 12s in the table's script that does reach the menu; the
    // further 3s leave time for a wrong scene change to show.
    const GameRun run = RunGameScript(R"(
        wait 4s
        stick left 0 1 for 13s                    # farther than the lessons' drive needs: through
                                                  # the end point, with no blade lesson
        wait 3s
        expect scene Tutorial
        quit
    )",
                                      options);
    EXPECT_TRUE(run.passed) << run.message;
}

}  // namespace

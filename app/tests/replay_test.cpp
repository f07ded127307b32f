// Record and replay: the bot's first two levels recorded, then replayed to the same state
// hashes in the same process and by other processes; a recording of another version counts
// only while it still reproduces.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/testing/GameScript.h"
#include "engine/automation/InputRecording.h"
#include "engine/core/AtomicFile.h"
#include "engine/testing/TempDir.h"

namespace {

// What one run of the app as a separate process left behind; output holds its standard output and
// error together.
struct AppRun {
    int exitCode = -1;
    std::string output;
};

// Runs the app through the shell and waits for it to end. Calls with the same dir share its data
// folder and overwrite the same output.txt, so the text is read back before returning. The
// arguments go in as they are: callers quote their own paths.
AppRun RunApp(const engine::testing::TempDir& dir, const std::string& arguments) {
    const auto out = dir.Path() / "output.txt";
    const std::string command = "'" + std::string(TESSVALE_APP_PATH) + "' --headless --log-level info --data-dir '" +
                                (dir.Path() / "data").string() + "' " + arguments + " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    AppRun run;
    // std::system gives a wait status, not an exit code, so it has to be unpacked. A shell that
    // did not exit normally gives -1, which matches neither the 0 nor the 1 the tests expect.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The "State hash after level N ..." lines' hashes.
std::vector<std::string> LevelHashes(const std::string& output) {
    std::vector<std::string> hashes;
    // From "State hash after level 2 (DigTrench) at frame 4100: 0123456789abcdef" the one group
    // captures the 16 hex digits. The pattern is a named object because the iterators below keep
    // pointing to it.
    const std::regex line("State hash after level \\d+ \\([^)]*\\) at frame \\d+: ([0-9a-f]{16})");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        hashes.push_back((*it)[1]);
    return hashes;
}

// RunGame already checks a replay's frames and final hash against the file. The comparisons with
// the first run add the names, grades and hashes of the levels on the way, which that check does
// not look at.
TEST(Replay, TwoRecordedLevelsReplayToTheSameHashesInOneProcess) {
    engine::testing::TempDir dir("replay-one");
    GameRunOptions record;
    record.autoplay = true;
    record.stopAfterLevels = 2;
    record.recordFile = (dir.Path() / "two-levels.txt").string();
    const GameRun recorded = RunGame(record);
    ASSERT_TRUE(recorded.passed) << recorded.message;
    ASSERT_EQ(recorded.levelHashes.size(), 2u);

    GameRunOptions replay;
    replay.replayFile = record.recordFile;
    // The second pass shows that a replay leaves nothing behind in the process that changes the
    // next one.
    for (int run = 0; run < 2; ++run) {
        const GameRun replayed = RunGame(replay);
        EXPECT_TRUE(replayed.passed) << replayed.message;
        EXPECT_EQ(replayed.frames, recorded.frames);
        EXPECT_EQ(replayed.levelNames, recorded.levelNames);
        EXPECT_EQ(replayed.levelGrades, recorded.levelGrades);
        EXPECT_EQ(replayed.levelHashes, recorded.levelHashes);
        EXPECT_EQ(replayed.stateHash, recorded.stateHash);
    }
}

constexpr const char* kDriveWithI = R"(
wait tappable Canvas/GameUI/PauseButton timeout 30s
key hold I 2s
wait 0.5s
quit
)";

// A run recorded with rebound keys replays on a machine with the default keys: the recording
// carries its bindings, and the replay plays with them without storing them.
TEST(Replay, ARecordingMadeWithReboundKeysReplaysWithThoseKeys) {
    engine::testing::TempDir dir("replay-bindings");
    // Two data folders stand for two machines: mine stores the rebound key, theirs starts without
    // any saved settings.
    const std::string mine = (dir.Path() / "mine").string(), theirs = (dir.Path() / "theirs").string();
    GameRunOptions menu;
    menu.scene = "MainMenu";
    menu.dataDir = mine;
    const GameRun rebound = RunGameScript(R"(
wait tappable Canvas/SettingsButton timeout 10s
tap Canvas/SettingsButton
wait tappable Canvas/Settings/Controls timeout 5s
tap Canvas/Settings/Controls
wait tappable Canvas/Bindings/Rows/DriveForward timeout 2s
tap Canvas/Bindings/Rows/DriveForward
wait text Canvas/Bindings/Rows/DriveForward/Label "..." timeout 2s
key press I
wait text Canvas/Bindings/Rows/DriveForward/Label "Drive forward:  I" timeout 2s
quit
)",
                                          menu);
    ASSERT_TRUE(rebound.passed) << rebound.message;

    GameRunOptions record;
    record.level = "DigTrench";
    record.dataDir = mine;
    record.recordFile = (dir.Path() / "rebound.txt").string();
    const GameRun recorded = RunGameScript(kDriveWithI, record);
    ASSERT_TRUE(recorded.passed) << recorded.message;
    std::string error;
    const auto text = engine::ReadTextFile(record.recordFile, &error);
    ASSERT_TRUE(text) << error;
    // The leading newline ties the match to the start of a line, and the brace after the quote
    // shows that bindings text was written there.
    EXPECT_NE(text->find("\nbindings \"{"), std::string::npos) << *text;

    GameRunOptions replay;
    replay.replayFile = record.recordFile;
    replay.dataDir = theirs;
    const GameRun replayed = RunGame(replay);
    EXPECT_TRUE(replayed.passed) << replayed.message;
    EXPECT_EQ(replayed.stateHash, recorded.stateHash);
    // Without its bindings the same keys do nothing, and the run ends elsewhere.
    GameRunOptions plain = record;
    plain.dataDir = theirs;
    // Cleared so this run does not write over the recording copied in with the other options.
    plain.recordFile.clear();
    const GameRun unbound = RunGameScript(kDriveWithI, plain);
    ASSERT_TRUE(unbound.passed) << unbound.message;
    EXPECT_NE(unbound.stateHash, recorded.stateHash) << "theirs kept the default keys: I drives nothing";
}

TEST(Replay, ARecordingFromOneProcessReplaysInOthers) {
    engine::testing::TempDir dir("replay-processes");
    const std::string file = (dir.Path() / "two-levels.txt").string();
    // Two levels of the bot's game end within 4,500 frames of 0.02 s.
    const AppRun recorded = RunApp(dir, "--autoplay --frame-dt 0.02 --seed 7 --frames 4500 --record '" + file + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const auto hashes = LevelHashes(recorded.output);
    ASSERT_GE(hashes.size(), 2u) << recorded.output;

    const AppRun replayed = RunApp(dir, "--replay '" + file + "'");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("reproduced: 4500 frames"), std::string::npos) << replayed.output;
    EXPECT_EQ(LevelHashes(replayed.output), hashes);

    // The same file is played by the test's own headless set-up, given nothing but its path, so
    // the app and RunGame must agree on every level's hash.
    GameRunOptions here;
    here.replayFile = file;
    const GameRun inProcess = RunGame(here);
    EXPECT_TRUE(inProcess.passed) << inProcess.message;
    EXPECT_EQ(inProcess.levelHashes, hashes);
}

TEST(Replay, ARecordingOfOneLevelPlaysThatLevelWithoutBeingTold) {
    engine::testing::TempDir dir("replay-level");
    const std::string file = (dir.Path() / "one-level.txt").string();
    // No frame limit is given here: the bot plays the one level and ends the run itself.
    const AppRun recorded =
        RunApp(dir, "--autoplay --level DigTrench --frame-dt 0.02 --seed 7 --record '" + file + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    // The newlines on both sides make the match a whole line of the recording.
    EXPECT_NE(engine::ReadTextFile(file)->find("\nlevel \"DigTrench\"\n"), std::string::npos);

    const AppRun replayed = RunApp(dir, "--replay '" + file + "'");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    // Two empty hash lists would compare equal below, so this first shows that the level was
    // played to its end.
    EXPECT_NE(replayed.output.find("Level 1 'DigTrench' ends"), std::string::npos) << replayed.output;
    EXPECT_EQ(LevelHashes(replayed.output), LevelHashes(recorded.output));
}

TEST(Replay, AnotherVersionsRecordingCountsOnlyWhileItReproduces) {
    engine::testing::TempDir dir("replay-version");
    const std::string file = (dir.Path() / "run.txt").string();
    // 400 frames of 0.02 s are 8 s of play, enough here because only the final state is compared
    // and no level has to end.
    ASSERT_EQ(RunApp(dir, "--autoplay --frame-dt 0.02 --seed 7 --frames 400 --record '" + file + "'").exitCode, 0);
    std::string text = *engine::ReadTextFile(file);
    // Only the version line changes; the pattern stops at the line's end, and the replacement puts
    // both newlines back.
    text = std::regex_replace(text, std::regex("\nversion [^\n]*\n"), "\nversion 0.0.1\n");
    ASSERT_TRUE(engine::WriteFileAtomically(file, text));

    // The input still leads to the recorded state, so the foreign version is mentioned in the
    // output but the run succeeds.
    AppRun same = RunApp(dir, "--replay '" + file + "'");
    EXPECT_EQ(same.exitCode, 0) << same.output;
    EXPECT_NE(same.output.find("made by version 0.0.1"), std::string::npos) << same.output;

    // Another seed: the same input no longer makes the same run.
    text = std::regex_replace(text, std::regex("\nseed 7\n"), "\nseed 8\n");
    // The text still says version 0.0.1 from the first edit, so the seed alone separates this
    // replay from the one that was accepted.
    ASSERT_TRUE(engine::WriteFileAtomically(file, text));
    AppRun other = RunApp(dir, "--replay '" + file + "'");
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.output.find("is refused: it was recorded by version 0.0.1 and does not reproduce on"),
              std::string::npos)
        << other.output;
}

}  // namespace

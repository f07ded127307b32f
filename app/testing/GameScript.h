#pragma once
// Plays the game in a headless engine with its real set-up (every component type, the
// standard subsystems, the state hash), for end-to-end tests in any folder: a script, the
// autoplay bot, a recording or a replay.
//
//   const GameRun run = RunGameScript(R"(
//       wait text Canvas/LevelCaption "Level 1 of 9" timeout 20s
//       key press Escape
//       ...)");
//   EXPECT_TRUE(run.passed) << run.message;
//
// A script that does not parse fails with its line too (run.parsed is then false). Link
// `tessvale_game_testing` to use it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GameRunOptions {
    std::string scene = "Game";  // the scene it starts in (a replay starts in its own)
    double frameDt = 0.02;       // fixed frame length (a replay keeps its own)
    uint32_t seed = 7;
    uint64_t maxFrames = 30000;  // a stop for a run that never ends
    std::string level;           // play only this level ("": the nine of a game)
    bool autoplay = false;       // the autoplay bot plays (and quits a second into "Feedback")
    int stopAfterLevels = 0;     // stop once this many levels are recorded (0: no such stop)
    std::string script;          // script text to play ("" for none)
    std::string recordFile;      // record the input here
    std::string replayFile;      // replay this recording
    std::string dataDir;         // saved data (preferences) here, kept for a later run; "" for a fresh folder
};

struct GameRun {
    bool parsed = true;   // the script (or recording) was read
    bool passed = false;  // the script passed / the replay reproduced / the run ended by itself
    int line = 0;         // the failing (or unparsable) script line
    std::string message;  // why, with the line
    uint64_t frames = 0;
    std::string stateHash;                 // at the end
    std::vector<std::string> levelHashes;  // after each level
    std::vector<std::string> levelNames;
    std::vector<int> levelGrades, levelDamages;
    int cubeVoxelsDug = -1;  // dug play voxels of the level's cube block at the end (-1: no block)
};

GameRun RunGame(const GameRunOptions& options);
// RunGame with `script` (in the "Game" scene unless the options say otherwise).
GameRun RunGameScript(std::string_view script, GameRunOptions options = {});

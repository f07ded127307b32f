#pragma once
// Plays an input script in a headless engine with the game's real set-up (every component
// type, the standard subsystems, the state hash), for end-to-end tests in any folder:
//
//   const GameScriptRun run = RunGameScript(R"(
//       wait text Canvas/LevelCaption "Level 1 of 9"
//       key press Escape
//       ...)");
//   EXPECT_TRUE(run.passed) << run.message;
//
// A script that does not parse fails with its line too (run.parsed is then false).

#include <cstdint>
#include <string>
#include <string_view>

struct GameScriptOptions {
    std::string scene = "Game";   // the scene it starts in
    double frameDt = 0.02;        // fixed frame length
    uint32_t seed = 7;
    uint64_t maxFrames = 30000;   // a stop for a script that never ends
    bool autoplay = false;        // the autoplay bot drives meanwhile
};

struct GameScriptRun {
    bool parsed = false;
    bool passed = false;
    int line = 0;            // the failing (or unparsable) line
    std::string message;     // why, with the line
    uint64_t frames = 0;
    std::string stateHash;   // at the end
};

GameScriptRun RunGameScript(std::string_view script, const GameScriptOptions& options = {});

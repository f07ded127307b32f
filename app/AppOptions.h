#pragma once
// What the command line asks of the app.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct AppOptions {
    bool headless = false;
    std::string scene;               // empty: the first scene of the build list
    std::optional<uint64_t> frames;  // exit after this many frames
    std::optional<double> frameDt;   // fixed frame length in seconds instead of the wall clock
    std::optional<uint32_t> seed;    // seeds the shared random generator
    std::string dataDir;             // overrides the persistent data folder
    std::string configDir;           // overrides the config folder (settings.json)
    std::string assetsDir;           // overrides where the assets are found
    std::string logLevel = "info";
    std::string screenshot;                      // PNG of the final frame (needs --frames)
    bool stats = false;                          // print frames, median frame time and draw calls at the end
    std::string frameTimes;                      // with --stats: every frame's time in ms, one a line, written at exit
    double maxFps = -1.0;                        // a window's frame cap; < 0: the display's rate (or 60), 0: none
    bool autoplay = false;                       // a driver bot plays the game (starts in "Game"), quits at "Feedback"
    int games = 1;                               // with autoplay: games played one after another before quitting
    std::string report;                          // JSON report of the game written at exit
    std::string script;                          // input script to play (fails the run at a failed step)
    std::string record;                          // file to record the run's input into
    std::string replay;                          // recording to replay (its seed, clock and scene win)
    std::string level;                           // the one level the Game scene plays (starts in "Game" unless --scene)
    int windowWidth = 1280, windowHeight = 720;  // the window's first size
    std::string mapTester;                       // a level template to drive and grade in the "MapTester" scene
    // Platform service settings given on the command line, by option name ("platform-url").
    std::map<std::string, std::string> serviceOverrides;
};

// Parses argv. Returns the exit code to stop with (0 for --help/--version), or nothing
// to go on and run.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options);

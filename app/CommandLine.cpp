// The only file that includes CLI11 (it is expensive to compile).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app/AppOptions.h"
#include "engine/platform/ServiceSettings.h"

// Options are bound by reference to the fields of options, so a field keeps its default when its
// option is absent. Checks that need a second option (needs, excludes) are made by CLI11 inside
// parse, which throws when one is broken.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options) {
    CLI::App app{"Tessvale: a bulldozer skill game."};
    bool version = false;
    app.add_flag("--version", version, "Print the version and exit");
    app.add_flag("--headless", options.headless, "Run without a window or sound (tests, bots, benchmarks)");
    app.add_option("--scene", options.scene, "Scene to start in (default: the first of the build list)");
    // The pointer is kept so that --screenshot can name this option in needs(): without a frame
    // count there is no known final frame to capture.
    auto* frames =
        app.add_option("--frames", options.frames, "Exit after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", options.screenshot, "Write a PNG of the final frame to FILE (needs --frames)")
        ->type_name("FILE")
        ->needs(frames);
    auto* stats =
        app.add_flag("--stats", options.stats, "Print frames, median frame time and draw calls as the last line");
    app.add_option("--frame-times", options.frameTimes,
                   "With --stats: write each frame's time in ms to FILE, one a line")
        ->type_name("FILE")
        ->needs(stats);
    // Negative values are refused, so the default of -1 can only mean that the option was not
    // given. FramePacer::CapFor relies on that to tell it from 0, which asks for no cap.
    app.add_option("--max-fps", options.maxFps,
                   "Cap a window's frame rate (default: the display's rate, or 60; 0: no cap); matters without vsync")
        ->check(CLI::NonNegativeNumber);
    auto* autoplay = app.add_flag("--autoplay", options.autoplay,
                                  "A driver bot plays a whole game (starts in \"Game\" unless --scene) and quits");
    app.add_option("--games", options.games, "With --autoplay: play this many games one after another, then quit")
        ->check(CLI::PositiveNumber);
    app.add_option("--report", options.report,
                   "Write a JSON report of the game (levels, grades, results, final scene) at exit")
        ->type_name("FILE");
    app.add_option("--level", options.level,
                   "Play only this level (a name under Levels/; starts in \"Game\" unless --scene)")
        ->type_name("NAME");
    // The option holds a reference to this string, so it has to live until parse has returned. The
    // numbers are taken out of it afterwards.
    std::string windowSize;
    app.add_option("--window-size", windowSize, "The window's first size, WIDTHxHEIGHT (default 1280x720)")
        ->type_name("WxH")
        ->check([](const std::string& text) {
            // The middle %c takes the separator, so "1280x720" fills all three values: 1280, 'x'
            // and 720. "640x100" is refused because the height is under 200, and neither side may
            // exceed 8192. CLI11 reads an empty result as a pass and other text as the error to
            // show.
            int w = 0, h = 0;
            char x = 0;
            return std::sscanf(text.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w >= 320 &&
                           h >= 200 && w <= 8192 && h <= 8192
                       ? std::string()
                       : std::string("expected WIDTHxHEIGHT, at least 320x200");
        });
    app.add_option("--map-tester", options.mapTester,
                   "Drive the level template LEVEL in the map tester; C grades its first task")
        ->type_name("LEVEL");
    auto* script =
        app.add_option("--script", options.script, "Play an input script (see README); exits 1 at a failed step")
            ->type_name("FILE");
    app.add_option("--record", options.record, "Record the run's input into FILE")->type_name("FILE");
    // A replay brings its own input, so a script or the bot steering the same run is refused at
    // parse time.
    app.add_option("--replay", options.replay, "Replay a recording on its own clock and seed, and check it reproduces")
        ->type_name("FILE")
        ->excludes(script)
        ->excludes(autoplay);
    app.add_option("--frame-dt", options.frameDt, "Advance time by this many seconds per frame (deterministic)")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "Seed of the shared random generator (reproducible runs)");
    app.add_option("--data-dir", options.dataDir,
                   "Folder for saved data: preferences, request cache (not the settings)");
    app.add_option("--config-dir", options.configDir, "Folder holding settings.json (default: the XDG config folder)");
    app.add_option("--assets", options.assetsDir, "Folder holding the game's assets");
    app.add_option("--log-level", options.logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}, CLI::ignore_case));
    // One option per platform service setting (--platform-url, ...), same names as the settings file.
    for (const auto& field : engine::ServiceSettings::Fields()) {
        // The callback runs for options present on the command line, so serviceOverrides holds
        // just the settings named there. The name is copied into the lambda because parse calls it
        // after this loop has ended.
        app.add_option_function<std::string>(
               std::string("--") + field.option,
               [&options, name = std::string(field.option)](const std::string& value) {
                   options.serviceOverrides[name] = value;
               },
               std::string("Platform setting '") + field.key + "' (also " + field.envVar + ")")
            ->group("Platform service");
    }
    try {
        // CLI11 throws for --help as well as for a bad argument, so both reach the catch below.
        app.parse(argc, argv);
        if (!windowSize.empty()) {
            // The check on --window-size has already accepted this text, so the scan fills both
            // numbers.
            char x = 0;
            std::sscanf(windowSize.c_str(), "%d%c%d", &options.windowWidth, &x, &options.windowHeight);
        }
    } catch (const CLI::ParseError& error) {
        // This prints the help or the error and gives the matching code: 0 for --help, non-zero
        // for a mistake.
        return app.exit(error);
    }
    // Since --version is a plain flag, it is looked at only after a parse without errors; a bad
    // option next to it is reported instead.
    if (version) {
        std::cout << "tessvale " << TESSVALE_VERSION << "\n";
        return 0;
    }
    return std::nullopt;
}

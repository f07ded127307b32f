// Entry point: reads the command line, builds the engine with the game's set-up, loads the
// first scene and runs frames until asked to stop.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/AppOptions.h"
#include "app/Automation.h"
#include "app/FramePacer.h"
#include "app/GameSetup.h"
#include "app/PlatformWiring.h"
#include "app/RecordedBindings.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "game/GameController.h"
#include "game/GameReport.h"
#include "game/MapTester.h"

using namespace engine;

namespace {

// A signal handler may write to this type without a data race in the same thread, and volatile
// makes the frame loop read it afresh on each pass.
volatile std::sig_atomic_t gStop = 0;
// Setting the flag is all the handler does. The frame in progress finishes, and the report,
// recording and statistics after the loop are still written.
void OnSignal(int) { gStop = 1; }

// The assets folder: the option, else TESSVALE_ASSETS, else the nearest "assets" folder
// with a build list above the executable (works from the build tree and an install).
std::filesystem::path FindAssets(const AppOptions& options, const char* argv0) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    // Like --assets, the variable is taken as given, with no search for a build list; an empty one
    // counts as unset.
    if (const char* env = std::getenv("TESSVALE_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec).parent_path();
    // Climbs through at most six folders, trying two layouts in each. For /opt/tv/bin/tessvale the
    // first pass looks under /opt/tv/bin, and the second can find /opt/tv/share/tessvale/assets.
    for (int i = 0; i < 6 && !dir.empty(); ++i) {
        for (const auto& candidate : {dir / "assets", dir / "share" / "tessvale" / "assets"})
            if (std::filesystem::exists(candidate / "Scenes" / "BuildList.json", ec)) return candidate;
        // The root folder is its own parent, so the climb ends there.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    // The last resort is relative to the working directory.
    return "assets";
}

// The engine set-up the command line asks for.
EngineSetup SetupFor(const AppOptions& options, const char* argv0) {
    EngineSetup setup = GameEngineSetup();
    setup.assets = FindAssets(options, argv0);
    // Folders are set only when given, so the set-up's own defaults stay in place otherwise.
    if (!options.dataDir.empty()) setup.folders.dataDir = options.dataDir;
    if (!options.configDir.empty()) setup.folders.configDir = options.configDir;
    setup.serviceOverrides = options.serviceOverrides;
    setup.window = !options.headless;
    setup.windowOptions.width = options.windowWidth;
    setup.windowOptions.height = options.windowHeight;
    setup.audioDevice = !options.headless;  // sound on the device, or silently (logged once) without one
    setup.frameDt = options.frameDt;
    setup.seed = options.seed;
    return setup;
}

// --frame-times: one frame's time in ms a line.
bool WriteFrameTimes(const std::vector<double>& frameMs, const std::string& path) {
    std::string text;
    for (double ms : frameMs) text += fmt::format("{:.3f}\n", ms);
    return WriteFileAtomically(path, text);  // logs why when it cannot
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    // A value here means stop, and it may be 0, so the test is for the optional holding something
    // and not for the code itself.
    if (auto exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;
    Log::SetLevelByName(options.logLevel);

    const auto processStart = std::chrono::steady_clock::now();
    // Without any display SDL cannot open a window: say how to run instead of failing later.
    if (!options.headless && !DisplayAvailable()) {
        std::fprintf(stderr,
                     "tessvale: no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset): "
                     "run with --headless, or with SDL_VIDEODRIVER=offscreen for an off-screen window\n");
        return 2;
    }
    EngineSetup setup = SetupFor(options, argv[0]);
    if (auto exitCode = PrepareAutomation(options, setup)) return *exitCode;
    std::string error;
    // The set-up is moved into the engine and must not be read after this. A null host means the
    // build failed, with the reason in error.
    auto host = BuildEngine(std::move(setup), error);
    if (!host) {
        std::fprintf(stderr,
                     "tessvale: %s: run with --headless, or with SDL_VIDEODRIVER=offscreen for an off-screen window\n",
                     error.c_str());
        return 2;
    }
    Engine& engine = host->engine();
    RenderSystem& render = *host->render();

    if (auto* platform = engine.GetSubsystem<PlatformServices>()) platform->settings().LogSummary();
    // The list is needed before the scene is chosen, because its first entry is the default.
    if (!engine.scenes().LoadBuildList()) return 1;
    // options.level may by now come from a replay. It and the map tester's template are stored
    // before the first scene loads.
    GameController::onlyLevel = options.level;
    MapTester::levelTemplate = options.mapTester;
    // The first match wins: --scene, then --map-tester, then "Game" for the bot or a single level,
    // then the front of the build list. With both --level and --map-tester the run starts in
    // "MapTester". An empty result makes LoadFirstScene fail.
    const std::string scene = !options.scene.empty()                       ? options.scene
                              : !options.mapTester.empty()                 ? std::string("MapTester")
                              : options.autoplay || !options.level.empty() ? std::string("Game")
                              : engine.scenes().buildList().empty()        ? std::string()
                                                                           : engine.scenes().buildList().front();
    // The resolved name is noted, not the option, so a replay starts in the same scene even if the
    // build list's order changes.
    if (InputRecorder* recorder = host->recorder()) recorder->recording().scene = scene;
    PrepareRecordedBindings(*host);
    if (!LoadFirstScene(engine, scene)) return 1;
    WirePlatform(engine, options.headless, argv[0]);
    const RunHelpers helpers = AddRunHelpers(options.autoplay, !options.report.empty(), true, options.games);
    Log::Info("Running {} in scene '{}'{}", options.headless ? "headless" : "in a window", scene,
              options.frames ? fmt::format(" for {} frames", *options.frames) : std::string(" (Ctrl+C stops)"));

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // With the wall clock, a headless run paces itself at 60 frames a second (a window is
    // paced by vsync).
    const bool wallClock = !options.frameDt && !host->replayer();
    const auto framePace = std::chrono::microseconds(16667);
    FramePacer pacer(FramePacer::CapFor(options.maxFps, Application::quality().frameCap, render.displayRefreshRate()));
    std::vector<double> frameMs;
    uint64_t frame = 0;
    // frame counts finished frames, so --frames 3 runs frames 0, 1 and 2 and then stops.
    while (!gStop && !engine.quitRequested() && (!options.frames || frame < *options.frames)) {
        // The capture is requested before the tick that draws the final frame: with --frames 100
        // that is when frame is 99. A run that stops earlier never makes the request.
        if (!options.screenshot.empty() && options.frames && frame + 1 == *options.frames)
            render.RequestScreenCapture();
        const auto start = std::chrono::steady_clock::now();
        engine.Tick();
        // The end is taken before any sleep, so the statistics measure the work of a frame and not
        // its pacing.
        const auto end = std::chrono::steady_clock::now();
        if (options.stats) frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (frame == 0)
            Log::Info("First frame done {:.0f} ms after start",
                      std::chrono::duration<double, std::milli>(end - processStart).count());
        ++frame;
        // Sleeping until a point counted from the start takes the frame's own work into account:
        // after a 5 ms tick about 11.7 ms are slept, and after a 20 ms tick none.
        if (wallClock && options.headless) std::this_thread::sleep_until(start + framePace);
        if (wallClock && !options.headless) {
            // The settings screen may have changed the cap this frame.
            pacer.SetMaxFps(
                FramePacer::CapFor(options.maxFps, Application::quality().frameCap, render.displayRefreshRate()));
            pacer.Wait(start);
        }
    }
    Log::Info("Stopped after {} frames", frame);
    if (helpers.report && !helpers.report->Write(options.report)) return 1;

    int exitCode = FinishAutomation(options, *host);
    // The engine's code is used only when automation found nothing wrong, so a failed script or
    // replay keeps its own result.
    if (exitCode == 0) exitCode = engine.exitCode();  // non-zero when the run was given up (the bot's watchdog)
    if (!options.screenshot.empty()) {
        // A missing picture fails the run, since the file that was asked for does not exist at the
        // end.
        auto picture = render.CaptureScreen();
        if (!picture) {
            Log::Error("No screenshot: {}",
                       options.headless ? "a headless run draws nothing" : "the last frame was not drawn");
            exitCode = 1;
        } else if (!WritePng(*picture, options.screenshot, error)) {
            Log::Error("Screenshot not written: {}", error);
            exitCode = 1;
        } else {
            Log::Info("Screenshot {}x{} written to {}", picture->width(), picture->height(), options.screenshot);
        }
    }
    if (options.stats) {
        if (!options.frameTimes.empty() && !WriteFrameTimes(frameMs, options.frameTimes)) exitCode = 1;
        // A copy is sorted, which leaves frameMs in the order the frames ran.
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        // For an even count this takes the upper of the two middle values: 10, 12, 14 and 20 ms
        // give index 2, so 14. Without frames it is 0.
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        // Flushing stderr first lets the statistics line come after its pending text when both
        // streams share a terminal or file.
        std::fflush(stderr);
        std::printf("frames=%llu median_frame_ms=%.2f draw_calls=%d state_hash=%s\n",
                    static_cast<unsigned long long>(frame), median, render.lastFrameStats().drawCalls,
                    host->StateHashNow().c_str());
        std::fflush(stdout);
    }
    return exitCode;
}

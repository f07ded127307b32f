// Entry point: reads the command line, builds the engine with its subsystems, registers
// every component type, loads the first scene and runs frames until asked to stop.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/AppOptions.h"
#include "app/PlatformWiring.h"
#include "app/Registration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/input/Input.h"
#include "engine/input/sdl/SdlInputBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiDrawing.h"
#include "game/AutoplayDriver.h"
#include "game/GameController.h"
#include "game/GameReport.h"
#include "game/MapTester.h"

using namespace engine;

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// The assets folder: the option, else TESSVALE_ASSETS, else the nearest "assets" folder
// with a build list above the executable (works from the build tree and an install).
std::filesystem::path FindAssets(const AppOptions& options, const char* argv0) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    if (const char* env = std::getenv("TESSVALE_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec).parent_path();
    for (int i = 0; i < 6 && !dir.empty(); ++i) {
        for (const auto& candidate : {dir / "assets", dir / "share" / "tessvale" / "assets"})
            if (std::filesystem::exists(candidate / "Scenes" / "BuildList.json", ec)) return candidate;
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return "assets";
}

// The autoplay driver and the report's recorder: objects that survive scene loads.
GameReportRecorder* AddRunHelpers(bool autoplay, bool report) {
    if (autoplay) {
        GameObject* bot = GameObject::Create("Autoplay");
        DontDestroyOnLoad(bot);
        bot->AddComponent<AutoplayDriver>()->quitInScene = "Feedback";
    }
    return report ? GameObject::Create("GameReport")->AddComponent<GameReportRecorder>() : nullptr;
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
    if (auto exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;
    Log::SetLevelByName(options.logLevel);

    const auto processStart = std::chrono::steady_clock::now();
    // Without any display SDL cannot open a window: say how to run instead of failing later.
    if (!options.headless && !DisplayAvailable()) {
        std::fprintf(stderr, "tessvale: no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset): "
                             "run with --headless, or with SDL_VIDEODRIVER=offscreen for an off-screen window\n");
        return 2;
    }
    if (options.seed) Random::InitState(*options.seed);

    const std::filesystem::path assets = FindAssets(options, argv[0]);
    EngineOptions engineOptions;
    engineOptions.assetsPath = assets;
    engineOptions.headless = options.headless;
    Engine engine(engineOptions);
    AppFolderOverrides overrides;
    if (!options.dataDir.empty()) overrides.dataDir = options.dataDir;
    if (!options.configDir.empty()) overrides.configDir = options.configDir;
    auto& platform = engine.AddSubsystem<PlatformServices>(AppFolders(assets, overrides));
    platform.settings().ApplyOverrides(options.serviceOverrides);
    platform.settings().LogSummary();
    engine.AddSubsystem<HttpClient>();
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<SdlInputBridge> inputBridge;  // set once the input system exists
    if (!options.headless) {
        std::string error;
        backend = CreateGlBackend(WindowOptions{}, error);
        if (!backend) {
            std::fprintf(stderr, "tessvale: %s: run with --headless, or with SDL_VIDEODRIVER=offscreen for an off-screen window\n",
                         error.c_str());
            return 2;
        }
        backend->nativeEventHook = [&inputBridge](const void* event) {
            if (inputBridge) inputBridge->OnEvent(event);
        };
    }
    // Order matters: the window reads its events first, then input turns them into this
    // frame's state; physics steps in the fixed phase.
    auto& render = engine.AddSubsystem<RenderSystem>(std::move(backend));
    auto& input = engine.AddSubsystem<InputSystem>();
    if (!options.headless) inputBridge = std::make_unique<SdlInputBridge>(input);
    engine.AddSubsystem<EventSystem>();  // after input: pointer events from this frame's touches
    AttachUiRendering(render);
    engine.AddSubsystem<PhysicsWorld>();
    // Sound on the device (or silently, logged once, when there is none); the listener is the main camera.
    auto& audio = engine.AddSubsystem<AudioSystem>(options.headless ? CreateNullAudioBackend() : CreateDeviceAudioBackend());
    audio.SetListenerProvider([] {
        Camera* camera = Camera::main();
        return camera ? camera->transform() : nullptr;
    });
    RegisterAllComponents(engine.componentRegistry());

    if (!engine.scenes().LoadBuildList()) return 1;
    if (engine.scenes().buildList().empty() && options.scene.empty()) {
        Log::Error("The build list names no scenes; nothing to run");
        return 1;
    }
    GameController::onlyLevel = options.level;
    MapTester::levelTemplate = options.mapTester;
    const std::string scene = !options.scene.empty()                          ? options.scene
                              : !options.mapTester.empty()                    ? std::string("MapTester")
                              : options.autoplay || !options.level.empty()    ? std::string("Game")
                                                                              : engine.scenes().buildList().front();
    if (!engine.scenes().LoadSceneNow(scene)) return 1;
    WirePlatform(engine, options.headless, argv[0]);
    GameReportRecorder* report = AddRunHelpers(options.autoplay, !options.report.empty());
    Log::Info("Running {} in scene '{}'{}", options.headless ? "headless" : "in a window", scene,
              options.frames ? fmt::format(" for {} frames", *options.frames) : std::string(" (Ctrl+C stops)"));

    if (options.frameDt)
        engine.SetClock(std::make_unique<FixedClock>(*options.frameDt));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // With the wall clock, a headless run paces itself at 60 frames a second (a window is
    // paced by vsync).
    const auto framePace = std::chrono::microseconds(16667);
    std::vector<double> frameMs;
    uint64_t frame = 0;
    while (!gStop && !engine.quitRequested() && (!options.frames || frame < *options.frames)) {
        if (!options.screenshot.empty() && options.frames && frame + 1 == *options.frames) render.RequestScreenCapture();
        const auto start = std::chrono::steady_clock::now();
        engine.Tick();
        const auto end = std::chrono::steady_clock::now();
        if (options.stats) frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (frame == 0)
            Log::Info("First frame done {:.0f} ms after start", std::chrono::duration<double, std::milli>(end - processStart).count());
        ++frame;
        if (!options.frameDt && options.headless) std::this_thread::sleep_until(start + framePace);
    }
    Log::Info("Stopped after {} frames", frame);
    if (report && !report->Write(options.report)) return 1;

    int exitCode = 0;
    if (!options.screenshot.empty()) {
        std::string error;
        auto picture = render.CaptureScreen();
        if (!picture) {
            Log::Error("No screenshot: {}", options.headless ? "a headless run draws nothing" : "the last frame was not drawn");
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
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        std::fflush(stderr);
        std::printf("frames=%llu median_frame_ms=%.2f draw_calls=%d\n", static_cast<unsigned long long>(frame), median,
                    render.lastFrameStats().drawCalls);
        std::fflush(stdout);
    }
    return exitCode;
}

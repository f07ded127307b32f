// Entry point: reads the command line, builds the engine with its subsystems, registers
// every component type, loads the first scene and runs frames until asked to stop.
#include <csignal>
#include <filesystem>
#include <thread>

#include "app/AppOptions.h"
#include "app/Registration.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"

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

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;
    Log::SetLevelByName(options.logLevel);

    if (!options.headless) {
        // The window, renderer and sound are not part of this build yet.
        Log::Warn("No window in this build yet: running headless");
        options.headless = true;
    }
    if (options.seed) Random::InitState(*options.seed);

    const std::filesystem::path assets = FindAssets(options, argv[0]);
    EngineOptions engineOptions;
    engineOptions.assetsPath = assets;
    engineOptions.headless = options.headless;
    Engine engine(engineOptions);
    AppFolderOverrides overrides;
    if (!options.dataDir.empty()) overrides.dataDir = options.dataDir;
    auto& platform = engine.AddSubsystem<PlatformServices>(AppFolders(assets, overrides));
    platform.settings().ApplyOverrides(options.serviceOverrides);
    engine.AddSubsystem<HttpClient>();
    RegisterAllComponents(engine.componentRegistry());

    if (!engine.scenes().LoadBuildList()) return 1;
    if (engine.scenes().buildList().empty() && options.scene.empty()) {
        Log::Error("The build list names no scenes; nothing to run");
        return 1;
    }
    const std::string scene = options.scene.empty() ? engine.scenes().buildList().front() : options.scene;
    if (!engine.scenes().LoadSceneNow(scene)) return 1;
    Log::Info("Running headless in scene '{}'{}", scene,
              options.frames ? fmt::format(" for {} frames", *options.frames) : std::string(" (Ctrl+C stops)"));

    if (options.frameDt)
        engine.SetClock(std::make_unique<FixedClock>(*options.frameDt));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // With the wall clock, a headless run paces itself at 60 frames a second.
    const auto framePace = std::chrono::microseconds(16667);
    uint64_t frame = 0;
    while (!gStop && !engine.quitRequested() && (!options.frames || frame < *options.frames)) {
        const auto start = std::chrono::steady_clock::now();
        engine.Tick();
        ++frame;
        if (!options.frameDt) std::this_thread::sleep_until(start + framePace);
    }
    Log::Info("Stopped after {} frames", frame);
    return 0;
}

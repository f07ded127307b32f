#include "engine/setup/EngineBuilder.h"

#include <random>

#include "engine/audio/AudioSystem.h"
#include "engine/automation/ScriptRunner.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/sdl/SdlInputBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiDrawing.h"

namespace engine {

EngineHost::~EngineHost() {
    // The window's bridge unhooks itself from the input system as it goes, so it goes while
    // the engine (which owns the input system) lives; window events that arrive during the
    // engine's teardown find no bridge and are dropped.
    inputBridge_.reset();
    engine_.reset();
}

std::string EngineHost::StateHashNow() const { return hasher_ ? hasher_->Compute() : std::string(); }

std::unique_ptr<EngineHost> BuildEngine(EngineSetup setup, std::string& error) {
    const unsigned parts = setup.parts;
    if ((setup.script || setup.replay || !setup.recordFile.empty()) && !(parts & kInputPart)) {
        error = "scripts, recordings and replays need the input system";
        return nullptr;
    }
    if (setup.script && setup.replay) {
        error = "a replay cannot also run a script";
        return nullptr;
    }
    std::unique_ptr<RenderBackend> backend;
    if (setup.window && (parts & kRenderPart)) {
        backend = CreateGlBackend(setup.windowOptions, error);
        if (!backend) return nullptr;
    }

    auto host = std::unique_ptr<EngineHost>(new EngineHost());
    EngineOptions options;
    options.assetsPath = setup.assets;
    options.headless = !backend;
    host->engine_ = std::make_unique<Engine>(options);
    Engine& engine = *host->engine_;

    if (parts & kPlatformPart) {
        auto& platform = engine.AddSubsystem<PlatformServices>(AppFolders(setup.assets, setup.folders));
        platform.settings().ApplyOverrides(setup.serviceOverrides);
    }
    if (parts & kHttpPart) engine.AddSubsystem<HttpClient>();
    if (parts & kRenderPart) {
        if (backend) {
            EngineHost* raw = host.get();
            backend->nativeEventHook = [raw](const void* event) {
                if (raw->inputBridge_) raw->inputBridge_->OnEvent(event);
            };
        }
        host->render_ = &engine.AddSubsystem<RenderSystem>(std::move(backend));
    }
    if (parts & kInputPart) {
        InputSystem& input = engine.AddSubsystem<InputSystem>();
        host->input_ = &input;
        // A replay feeds the input system and sets the screen size before pointer events read it.
        if (setup.replay) host->replayer_ = &engine.AddSubsystem<InputReplayer>(input, std::move(*setup.replay));
        if (!options.headless) host->inputBridge_ = std::make_unique<SdlInputBridge>(input);
    }
    if (parts & kEventsPart) {
        engine.AddSubsystem<EventSystem>();  // after input: pointer events from this frame's touches
        if (host->render_) AttachUiRendering(*host->render_);
    }
    if (parts & kPhysicsPart) engine.AddSubsystem<PhysicsWorld>();
    if (parts & kAudioPart) {
        auto& audio =
            engine.AddSubsystem<AudioSystem>(setup.audioDevice ? CreateDeviceAudioBackend() : CreateNullAudioBackend());
        // The listener is the main camera.
        audio.SetListenerProvider([] {
            Camera* camera = Camera::main();
            return camera ? camera->transform() : nullptr;
        });
    }
    if (setup.registerComponents) setup.registerComponents(engine.componentRegistry());
    if (setup.stateHash) host->hasher_ = &engine.AddSubsystem<StateHasher>(std::move(setup.stateHash));

    // The clock and seed: a replay's own, else the setup's.
    std::unique_ptr<Clock> clock;
    std::optional<uint32_t> seed = setup.seed;
    std::optional<double> frameDt = setup.frameDt;
    if (host->replayer_) {
        clock = host->replayer_->MakeClock();
        seed = host->replayer_->recording().seed;
        frameDt = host->replayer_->recording().frameDt;
    } else if (frameDt) {
        clock = std::make_unique<FixedClock>(*frameDt);
    } else {
        clock = std::make_unique<WallClock>();
    }
    // A recording always has a seed, so that its replay draws the same numbers.
    if (!setup.recordFile.empty() && !seed) {
        seed = std::random_device{}();
        Log::Info("Recording with seed {}", *seed);
    }
    if (seed) Random::InitState(*seed);
    if (!setup.recordFile.empty()) {
        InputRecording header;
        header.version = setup.version;
        header.seed = seed.value_or(0);
        header.frameDt = frameDt;
        header.scene = setup.startScene;
        header.level = setup.level;
        host->recorder_ = &engine.AddSubsystem<InputRecorder>(*host->input_, std::move(header), setup.recordFile);
        clock = host->recorder_->Wrap(std::move(clock));
    }
    engine.SetClock(std::move(clock));
    if (setup.script) host->script_ = &engine.AddSubsystem<ScriptRunner>(std::move(*setup.script));
    return host;
}

}  // namespace engine

// The cube terrain at level scale: building a 64 x 64 x 8 grid from its terrain file (targets
// under 100 ms), saving it (under 50 ms), and a frame of the level drawn while the dozer cuts.
//
// BM_TerrainFrame: a whole frame at 1280 x 720 through the GL backend (SDL's off-screen driver
// when there is no display) of a 64 x 64 x 8 grid of 1 m voxels in four textured layers, drawn
// through the chunk meshes, with a soft-shadowing sun, fog and a follow camera behind the
// "Dozer" template, which drives down the middle with its blade down, cutting the top layer
// (it stands on layer 1, as in the BigBlock dig level). Counters: median and p95 frame, draw
// calls and triangles of the last frame, voxels cut per frame, chunk rebuilds per frame, and the
// most voxels that had objects at once (the rest are plain data). It fails when no GL context
// can be made or the measured frames cut nothing.
//
// BM_TerrainCutStep: one physics step (target under 2 ms) of the "Dozer" template driving
// forward with its blade down through a 64 x 64 x 8 grid of 0.4 m cubes, cutting as it goes.
// The grid spans x -12.8..12.8 and z 0..25.6. The dozer stands on the grid itself, on the top
// of layer 1, so the top layer (layer 0, 0.4 m tall) stands across the lowered blade's trigger
// band (about 0.19..0.88 m above the ground) and is cut: a lane about 6 voxels wide. Layer 0 is
// left out for the first 16 rows (z < 6.4): the dozer starts there, lowers the blade and drives
// forward down the middle (x 0) until it is cutting; then each measured iteration runs one
// frame of dt = the fixed dt, 0.02 s, which holds one fixed step. The blade is emptied between
// frames so that it never fills and stops cutting. Two placements of the same grid:
//   /sunk:0  the ground (top of layer 1) at y 0: layer 0 spans y 0..0.4, so the static
//            grouping (16 m cells) keeps it apart from the seven layers below;
//   /sunk:1  the ground at y -0.4: all eight layers fall in the same groups, so each cut takes
//            a voxel out of a group of up to 40 x 40 x 8 boxes.
// The reported time is the physics step: the pending Start calls and every FixedUpdate, plus the
// physics world's step (contacts and trigger callbacks, where the cuts happen). Counters: its
// median, p95 and max; its mean over the steps that cut (and the step after each, when the
// world takes the cut colliders out of their groups) and over the others; the physics world's
// step alone; the whole frame (updates and the draw list too); voxels cut per step, the share
// of steps that cut and the metres driven. The run fails if the measured steps cut nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameSetup.h"
#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "terrain/CubePlow.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainFile.h"
#include "terrain/VoxelWaker.h"

namespace {

using namespace engine;

constexpr int kSide = 64, kDepth = 8;
constexpr float kCutCell = 0.4f;  // the cut grid's voxel size
constexpr int kStartRows = 16;
constexpr int kMetreStartRows = 7;    // the same 6-7 m run-up on the 1 m grid
constexpr float kSunkGround = -0.4f;  // rows of the cut grid's top layer left out for the start

// A scratch assets folder holding the level's terrain file.
struct TerrainAssets {
    TerrainAssets() {
        root = std::filesystem::temp_directory_path() / ("tessvale-terrain-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "StreamingAssets");
        TerrainData data;
        data.mapWidth = data.mapLength = kSide;
        data.mapDepth = kDepth;
        data.widthResolution = data.lengthResolution = data.depthResolution = 1.0f;
        data.widthScale = data.lengthScale = data.depthScale = 1.0f;
        const size_t count = size_t(kSide) * kSide * kDepth;
        data.cubes.emplace(count + 1, true);
        data.targetState.emplace(count, true);
        for (size_t n = 0; n < count; n += 7) (*data.targetState)[n] = false;  // a shape to dig
        for (size_t n = 0; n < size_t(kSide) * kSide; n += 5) (*data.cubes)[n] = false;
        data.looseDirtObjectPositions.emplace(4, Vector3(3, 1, 3));
        data.levelEnvironmentPrefab = "";  // no scenery
        std::string error;
        TerrainFile::Write(root / "StreamingAssets/Level64.xml", data, error);
        WriteCutGrid("Cut64", 0.0f, kCutCell, kStartRows);
        WriteCutGrid("Cut64Sunk", kSunkGround, kCutCell, kStartRows);
        WriteCutGrid("Cut64Metre", 0.0f, 1.0f, kMetreStartRows);
    }
    // The grid the dozer cuts (see BM_TerrainCutStep and BM_TerrainFrame): cubes of `cell`, the
    // top layer left out for the first `startRows` rows, where the dozer starts.
    void WriteCutGrid(const std::string& name, float ground, float cell, int startRows) const {
        TerrainData data;
        data.mapWidth = data.mapLength = kSide;
        data.mapDepth = kDepth;
        data.widthResolution = data.lengthResolution = data.depthResolution = 1.0f;
        data.widthScale = data.lengthScale = data.depthScale = cell;
        const size_t count = size_t(kSide) * kSide * kDepth;
        data.cubes.emplace(count + 1, true);
        data.targetState.emplace(count, true);
        // Index k + W (j + D i): k runs along z, i along x, layer j = 0 is the top.
        for (int i = 0; i < kSide; ++i)
            for (int k = 0; k < startRows; ++k) (*data.cubes)[size_t(data.IndexOf(k, 0, i))] = false;
        data.originPoint = Vector3(-0.5f * kSide * cell + 0.5f * cell, ground + 0.5f * cell, 0.5f * cell);
        data.levelEnvironmentPrefab = "";
        std::string error;
        TerrainFile::Write(root / "StreamingAssets" / (name + ".xml"), data, error);
    }
    ~TerrainAssets() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

TerrainAssets& Assets() {
    static TerrainAssets assets;
    return assets;
}

struct TerrainScene {
    TerrainScene() {
        EngineSetup setup = GameEngineSetup();
        setup.assets = Assets().root;
        setup.folders = AppFolderOverrides{Assets().root / "data", Assets().root / "config"};
        setup.parts = kPlatformPart | kPhysicsPart | kRenderPart;
        setup.frameDt = 0.02;
        std::string error;
        host = BuildEngine(std::move(setup), error);
        engine = &host->engine();
        GameObject* object = GameObject::Create("Terrain");
        object->SetActive(false);
        generator = object->AddComponent<CubeTerrainGenerator>();
        generator->terrainOriginPoint = GameObject::Create("Origin")->transform();
        generator->editorTerrainOriginPoint = GameObject::Create("EditorOrigin")->transform();
        generator->terrainObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(R"({"name": "Voxel", "components": [
            {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "voxel": true}, {"type": "BoxCollider"},
            {"type": "TerrainVoxel"}]})")));
        generator->bedrockObjectPrefab.Set(Prefab::FromJson(nlohmann::json::parse(
            R"({"name": "Bedrock", "components": [{"type": "BoxCollider"}, {"type": "TerrainVoxel"}]})")));
        generator->looseDirtOjbectPrefab.Set(
            Prefab::FromJson(nlohmann::json::parse(R"({"name": "Pile", "tag": "looseDirt"})")));
        generator->filename = "Level64_saved";
        object->SetActive(true);
    }
    std::unique_ptr<EngineHost> host;
    Engine* engine = nullptr;
    CubeTerrainGenerator* generator = nullptr;
};

void BM_TerrainBuildFromFile(benchmark::State& state) {
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TerrainScene>();
        state.ResumeTiming();
        scene->generator->LoadTerrainFile("Level64");
        benchmark::DoNotOptimize(scene->generator->playVoxelCount());
        state.PauseTiming();
        if (scene->generator->playVoxelCount() != kSide * kSide * kDepth) state.SkipWithError("not built");
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TerrainBuildFromFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TerrainSave(benchmark::State& state) {
    TerrainScene scene;
    scene.generator->LoadTerrainFile("Level64");
    for ([[maybe_unused]] auto _ : state)
        if (!scene.generator->SaveCurrentTerrainAsset()) state.SkipWithError("not saved");
}
BENCHMARK(BM_TerrainSave)->Unit(benchmark::kMillisecond);

// Marks the time in the frame where it was added: at the frame's start, and at the physics
// step of the subsystems (before the physics world when added before it, after it otherwise).
struct StepProbe final : EngineSubsystem {
    using Clock = std::chrono::steady_clock;
    void BeginFrame() override { frameStart = Clock::now(); }
    void FixedStep(double) override { fixedStep = Clock::now(); }
    Clock::time_point frameStart, fixedStep;
};
struct StepProbeAfter final : EngineSubsystem {
    void FixedStep(double) override { fixedStep = StepProbe::Clock::now(); }
    StepProbe::Clock::time_point fixedStep;
};

std::filesystem::path SourceAssetsPath() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

// The cut grid with the dozer on its start rows, blade down, driving forward until it cuts.
struct CutScene {
    explicit CutScene(bool sunk) : ground(sunk ? kSunkGround : 0.0f) {
        error = Build(sunk ? "Cut64Sunk" : "Cut64", false);
    }
    // The 1 m grid, drawn through the GL backend with the game's look.
    struct Drawn {};
    explicit CutScene(Drawn) { error = Build("Cut64Metre", true); }
    // Null when the dozer is cutting, else what went wrong.
    const char* Build(const std::string& grid, bool drawn) {
        EngineSetup setup = GameEngineSetup();
        setup.assets = SourceAssetsPath();  // the Dozer template
        setup.parts = kInputPart | kRenderPart;
        setup.frameDt = kStep;
        if (drawn) {
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setup.window = true;
            setup.windowOptions.vsync = false;
        }
        std::string buildError;
        host = BuildEngine(std::move(setup), buildError);
        if (!host) {
            glFailure = "no engine: " + buildError;
            return glFailure.c_str();
        }
        engine = &host->engine();
        render = host->render();
        engine->AddSubsystem<PlatformServices>(  // the terrain file, from the bench's own folder
            AppFolders(Assets().root, AppFolderOverrides{Assets().root / "data", Assets().root / "config"}));
        // Physics between two probes that time its step.
        before = &engine->AddSubsystem<StepProbe>();
        world = &engine->AddSubsystem<PhysicsWorld>();
        after = &engine->AddSubsystem<StepProbeAfter>();

        GameObject* object = GameObject::Create("Terrain");
        object->SetActive(false);
        generator = object->AddComponent<CubeTerrainGenerator>();
        generator->terrainOriginPoint = GameObject::Create("Origin")->transform();
        generator->editorTerrainOriginPoint = GameObject::Create("EditorOrigin")->transform();
        generator->terrainObjectPrefab.Set(engine->resources().Load<Prefab>("Levels/Parts/CubeVoxel"));
        generator->bedrockObjectPrefab.Set(engine->resources().Load<Prefab>("Levels/Parts/Bedrock"));
        if (drawn) {
            for (int j = 0; j < 4; ++j)
                generator->layerTextures.emplace_back().Set(
                    engine->resources().Load<Texture>("Textures/DirtLayer" + std::to_string(j)));
            // The game's light and camera: a soft-shadowing sun and a camera behind the dozer.
            GameObject* sun = GameObject::Create("Sun");
            sun->transform()->SetEulerAngles({45, -120, 0});
            auto* light = sun->AddComponent<Light>();
            light->intensity = 1.05f;
            light->color = Color(1.0f, 0.95f, 0.86f);
            GameObject* cameraObject = GameObject::Create("Main Camera");
            cameraObject->SetTag("MainCamera");
            camera = cameraObject->AddComponent<Camera>();
            camera->farClipPlane = 400.0f;
            camera->backgroundColor = Color(0.64f, 0.8f, 0.94f);
            Application::quality().shadowDistance = 40.0f;  // as the game sets it
        }
        object->SetActive(true);
        if (!generator->LoadTerrainFile(grid)) return "the cut grid was not built";

        auto prefab = engine->resources().Load<Prefab>("Dozer");
        GameObject* root =
            prefab ? Instantiate(*prefab, Vector3(0, ground + 0.75f, 2.5f), Quaternion::Identity()) : nullptr;
        if (!root) return "the Dozer template did not load";
        dozer = root->GetComponent<DozerController>();
        plow = dozer ? dynamic_cast<CubePlow*>(dozer->plowControl.Get()) : nullptr;
        if (!plow) return "the Dozer template's plowControl is no CubePlow";
        root->GetComponent<DozerUserControl>()->canDrive = true;
        driveAxis = CrossPlatformInput::RegisterVirtualAxis("Drive");
        turnAxis = CrossPlatformInput::RegisterVirtualAxis("Turn");
        bladeAxis = CrossPlatformInput::RegisterVirtualAxis("PlowControl");

        Sticks(0.0f, 0.0f);
        Frames(25);  // settled
        Sticks(0.0f, 1.0f);
        Frames(5);
        Sticks(0.0f, 0.0f);
        Frames(100);
        if (!dozer->bladeControl || !dozer->bladeControl->bladeDown) return "the blade did not come down";
        Sticks(1.0f, 0.0f);
        for (int i = 0; i < 500 && !plow->digging; ++i) Frame();
        if (!plow->digging) return "the blade never reached the voxels";
        Frames(25);  // into the cut, at the cutting speed
        return nullptr;
    }
    void Sticks(float drive, float blade) {
        driveAxis->Update(drive);
        turnAxis->Update(0.0f);
        bladeAxis->Update(blade);
    }
    // Behind and above the dozer, looking at it, as the follow camera rests.
    void PlaceCamera() {
        if (!camera) return;
        Transform* d = dozer->transform();
        camera->transform()->SetPosition(d->position() - d->forward() * 7.0f + Vector3(0, 4.5f, 0));
        camera->transform()->LookAt(d->position() + d->forward() * 3.0f);
    }
    void Frame() {
        PlaceCamera();
        engine->RunFrame(kStep);
        if (plow->dirtInBlade >= plow->maxDirtInBlade - 20.0f) plow->dirtInBlade = 0.0f;  // never full
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    int DugVoxels() const {
        int dug = 0;
        for (int n = 0; n < generator->playVoxelCount(); ++n) dug += generator->IsPlayVoxelDug(n) ? 1 : 0;
        return dug;
    }

    static constexpr double kStep = 0.02;
    float ground = 0.0f;
    std::unique_ptr<EngineHost> host;
    Engine* engine = nullptr;
    PhysicsWorld* world = nullptr;
    StepProbe* before = nullptr;
    StepProbeAfter* after = nullptr;
    CubeTerrainGenerator* generator = nullptr;
    DozerController* dozer = nullptr;
    CubePlow* plow = nullptr;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;  // drawn scenes only
    std::shared_ptr<VirtualAxis> driveAxis, turnAxis, bladeAxis;
    std::string glFailure;
    const char* error = nullptr;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    const size_t n = std::min(values.size() - 1, size_t(std::lround(p * double(values.size() - 1))));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(n), values.end());
    return values[n];
}

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

// 400 steps: 8 s of driving, which at the cutting speed (at most 2 m/s) stays on the grid.
constexpr int kCutSteps = 400;

void BM_TerrainCutStep(benchmark::State& state) {
    CutScene scene(state.range(0) != 0);
    if (scene.error) {
        state.SkipWithError(scene.error);
        return;
    }
    using Clock = StepProbe::Clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> step, worldStep, frame;
    step.reserve(kCutSteps);
    worldStep.reserve(kCutSteps);
    frame.reserve(kCutSteps);
    const int dugBefore = scene.DugVoxels();
    const float startZ = scene.dozer->transform()->position().z;
    // Steps that cut, and the step after each (a cut's collider leaves the world in the step
    // that cuts; the world catches up at the start of the next).
    std::vector<double> cutSteps, otherSteps;
    bool cutLastStep = false;
    int cuttingSteps = 0;
    for ([[maybe_unused]] auto _ : state) {
        const float load = scene.plow->dirtInBlade;
        const Clock::time_point start = Clock::now();
        scene.engine->RunFrame(CutScene::kStep);
        const Clock::time_point end = Clock::now();
        const bool cutNow = scene.plow->dirtInBlade > load;
        cuttingSteps += cutNow ? 1 : 0;
        if (scene.plow->dirtInBlade >= scene.plow->maxDirtInBlade - 20.0f) scene.plow->dirtInBlade = 0.0f;
        if (!(scene.before->frameStart < scene.before->fixedStep && scene.before->fixedStep < scene.after->fixedStep)) {
            state.SkipWithError("a frame ran no fixed step");
            return;
        }
        const double physics = ms(scene.after->fixedStep - scene.before->frameStart);
        step.push_back(physics);
        (cutNow || cutLastStep ? cutSteps : otherSteps).push_back(physics);
        cutLastStep = cutNow;
        worldStep.push_back(ms(scene.after->fixedStep - scene.before->fixedStep));
        frame.push_back(ms(end - start));
        state.SetIterationTime(physics / 1000.0);
    }
    const int cut = scene.DugVoxels() - dugBefore;
    if (cut == 0) {
        state.SkipWithError("the measured steps cut no voxels");
        return;
    }
    const float endZ = scene.dozer->transform()->position().z;
    if (endZ > kSide * kCutCell - 3.0f) {
        state.SkipWithError("the dozer ran off the grid's end during the measured steps");
        return;
    }
    state.counters["step_p50_ms"] = Percentile(step, 0.5);
    state.counters["step_p95_ms"] = Percentile(step, 0.95);
    state.counters["step_max_ms"] = *std::max_element(step.begin(), step.end());
    state.counters["step_cut_mean_ms"] = Mean(cutSteps);
    state.counters["step_other_mean_ms"] = Mean(otherSteps);
    state.counters["world_mean_ms"] = Mean(worldStep);
    state.counters["world_max_ms"] = *std::max_element(worldStep.begin(), worldStep.end());
    state.counters["frame_mean_ms"] = Mean(frame);
    state.counters["frame_max_ms"] = *std::max_element(frame.begin(), frame.end());
    state.counters["cut_per_step"] = double(cut) / double(step.size());
    state.counters["cutting_steps"] = double(cuttingSteps) / double(step.size());
    state.counters["driven_m"] = endZ - startZ;
}
BENCHMARK(BM_TerrainCutStep)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kCutSteps)
    ->ArgName("sunk")
    ->Arg(0)
    ->Arg(1);

// 300 frames, 6 s of driving: still on the 64 m grid at the cutting speed.
constexpr int kDrawnFrames = 300;

void BM_TerrainFrame(benchmark::State& state) {
    CutScene scene{CutScene::Drawn{}};
    if (scene.error) {
        state.SkipWithError(scene.error);
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> frameMs;
    frameMs.reserve(kDrawnFrames);
    const int dugBefore = scene.DugVoxels();
    int rebuilt = 0, mostAwake = 0;
    // TESSVALE_BENCH_SCREENSHOT=FILE keeps a picture of the last frame, to see what was drawn.
    const char* screenshot = std::getenv("TESSVALE_BENCH_SCREENSHOT");
    for ([[maybe_unused]] auto _ : state) {
        if (screenshot && frameMs.size() + 1 == size_t(kDrawnFrames)) scene.render->RequestScreenCapture();
        const Clock::time_point start = Clock::now();
        scene.Frame();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        rebuilt += scene.render->scene().counters().chunksRebuilt;
        if (const VoxelWaker* field = scene.generator->playField())
            mostAwake = std::max(mostAwake, field->awakeCount());
    }
    if (screenshot) {
        std::string error;
        auto picture = scene.render->CaptureScreen();
        if (!picture || !WritePng(*picture, screenshot, error)) state.SkipWithError("no screenshot written");
    }
    const int cut = scene.DugVoxels() - dugBefore;
    if (cut == 0) {
        state.SkipWithError("the measured frames cut no voxels");
        return;
    }
    state.counters["median_frame_ms"] = Percentile(frameMs, 0.5);
    state.counters["p95_frame_ms"] = Percentile(frameMs, 0.95);
    state.counters["draw_calls"] = scene.render->lastFrameStats().drawCalls;
    state.counters["triangles"] = scene.render->lastFrameStats().triangles;
    state.counters["cut_per_frame"] = double(cut) / double(frameMs.size());
    state.counters["rebuilds_per_frame"] = double(rebuilt) / double(frameMs.size());
    state.counters["most_awake_voxels"] = mostAwake;  // voxels with objects, of the 32,768
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond)->Iterations(kDrawnFrames);

}  // namespace

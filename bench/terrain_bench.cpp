// The cube terrain at level scale: building a 64 x 64 x 8 grid from its terrain file (targets
// under 100 ms), saving it (under 50 ms), and one frame of the built level. Voxels are unit
// cubes, as the level files use, so they are drawn through the chunk meshes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainFile.h"
#include "terrain/TerrainRegistration.h"

namespace {

using namespace engine;

constexpr int kSide = 64, kDepth = 8;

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
        data.levelEnvironmentPrefab = "None";
        std::string error;
        TerrainFile::Write(root / "StreamingAssets/Level64.xml", data, error);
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
        EngineOptions options;
        options.assetsPath = Assets().root;
        engine = std::make_unique<Engine>(options);
        engine->SetClock(std::make_unique<FixedClock>(0.02));
        engine->AddSubsystem<PlatformServices>(
            AppFolders(Assets().root, AppFolderOverrides{Assets().root / "data", Assets().root / "config"}));
        engine->AddSubsystem<PhysicsWorld>();
        engine->AddSubsystem<RenderSystem>();
        ComponentRegistry& registry = engine->componentRegistry();
        RegisterPhysicsComponents(registry);
        RegisterRenderComponents(registry);
        RegisterTerrainComponents(registry);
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
    std::unique_ptr<Engine> engine;
    CubeTerrainGenerator* generator = nullptr;
};

void BM_TerrainBuildFromFile(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TerrainScene>();
        state.ResumeTiming();
        scene->generator->LoadTerrainFile("Level64");
        benchmark::DoNotOptimize(scene->generator->cubes.data());
        state.PauseTiming();
        if (scene->generator->cubes.size() != size_t(kSide) * kSide * kDepth + 1) state.SkipWithError("not built");
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TerrainBuildFromFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TerrainSave(benchmark::State& state) {
    TerrainScene scene;
    scene.generator->LoadTerrainFile("Level64");
    for (auto _ : state)
        if (!scene.generator->SaveCurrentTerrainAsset()) state.SkipWithError("not saved");
}
BENCHMARK(BM_TerrainSave)->Unit(benchmark::kMillisecond);

// A whole frame of the built level: every voxel's update, one physics step, the draw list.
void BM_TerrainFrame(benchmark::State& state) {
    TerrainScene scene;
    scene.generator->LoadTerrainFile("Level64");
    for (int i = 0; i < 3; ++i) scene.engine->RunFrame(0.02);
    for (auto _ : state) scene.engine->RunFrame(0.02);
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

}  // namespace

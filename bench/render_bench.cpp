// Rendering a 64 × 64 × 4 field of voxel cubes (each its own object, as the game builds
// them) plus a dozer-sized set of primitives at 1280 × 720 through the GL backend, on the
// offscreen driver when there is no display. Counters: median frame time, draw calls, time
// from the start of set-up to the first frame on screen, peak resident memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/setup/EngineBuilder.h"

using namespace engine;

namespace {

// VmHWM is the peak resident size of the whole process, so benchmarks run earlier in the same
// process count too. The result is 0 when the file or the line is absent.
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    // substr(6) drops the "VmHWM:" label; stod then skips the blanks and stops before the unit.
    // The kernel reports kB, so 204800 becomes 200 MB.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

GameObject* Shape(const char* mesh, const std::shared_ptr<Material>& material, Vector3 position, Vector3 scale) {
    GameObject* object = GameObject::Create(mesh);
    object->transform()->SetPosition(position);
    object->transform()->SetLocalScale(scale);
    object->AddComponent<MeshFilter>()->meshName = mesh;
    object->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return object;
}

void BM_VoxelField64x64x4(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // Taken before the engine is built, so first_frame_ms covers window and context creation,
    // scene building and the first Tick.
    const auto setupStart = Clock::now();
    // Has to happen before BuildEngine, since SDL reads the variable when its video starts. A
    // driver already chosen in the environment is left alone.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EngineSetup setup;
    setup.window = true;
    // With vsync on, frame times would be rounded up to the display's refresh interval.
    setup.windowOptions.vsync = false;
    setup.parts = kRenderPart;
    setup.frameDt = 1.0 / 60.0;
    std::string error;
    auto host = BuildEngine(std::move(setup), error);
    // A machine that cannot create a context gets a skipped benchmark with the reason, before host
    // is dereferenced.
    if (!host) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    Engine& engine = host->engine();
    RenderSystem& render = *host->render();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->farClipPlane = 300.0f;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({45, -125, 0});
    sun->AddComponent<Light>();

    // Three materials for four layers: min(y, 2) below gives layers 2 and 3 the last one.
    const std::shared_ptr<Material> layers[3] = {Material::Create(ShaderKind::Lit, Color(0.47f, 0.34f, 0.25f)),
                                                 Material::Create(ShaderKind::Lit, Color(0.6f, 0.43f, 0.29f)),
                                                 Material::Create(ShaderKind::Lit, Color(0.74f, 0.56f, 0.38f))};
    // Filled in y, z, x order, so a voxel's index is y * 4096 + z * 64 + x. The digging in the
    // measured loop relies on this: 64 * 64 * 3 = 12288 is where the top layer starts. At frame 30
    // it adds 30 * 37 = 1110 and switches off index 13398, which is y 3, z 17, x 22.
    std::vector<MeshRenderer*> voxels;
    for (int y = 0; y < 4; ++y)
        for (int z = 0; z < 64; ++z)
            for (int x = 0; x < 64; ++x) {
                GameObject* cube = Shape("Cube", layers[std::min(y, 2)], {float(x) - 32.0f, float(y), float(z) - 32.0f},
                                         Vector3::One());
                auto* renderer = cube->GetComponent<MeshRenderer>();
                renderer->SetVoxel(true);
                voxels.push_back(renderer);
            }
    auto yellow = Material::Create(ShaderKind::Lit, Color(0.98f, 0.74f, 0.16f));
    auto steel = Material::Create(ShaderKind::Lit, Color(0.42f, 0.44f, 0.47f));
    Shape("Cube", yellow, {0, 4.5f, 0}, {2.1f, 0.8f, 3.0f});
    Shape("Cube", yellow, {0, 5.3f, -0.5f}, {1.5f, 0.9f, 1.3f});
    Shape("Cube", steel, {-1.25f, 4.3f, 0}, {0.5f, 0.7f, 3.4f});
    Shape("Cube", steel, {1.25f, 4.3f, 0}, {0.5f, 0.7f, 3.4f});
    Shape("Cube", steel, {0, 4.4f, 2.0f}, {3.1f, 1.0f, 0.2f});
    GameObject* exhaust = Shape("Cylinder", steel, {0.6f, 5.6f, 0.7f}, {0.15f, 0.4f, 0.15f});
    exhaust->AddComponent<ParticleSystem>()->emissionRate = 15.0f;

    // The eye circles at radius 14 and height 13, starting at (0, 13, -14). At 0.01 radians a
    // frame, 300 frames cover nearly half a turn.
    auto place = [&](int frame) {
        // The camera orbits the dozer the way the game's follow camera does.
        const float angle = float(frame) * 0.01f;
        const Vector3 eye{std::sin(angle) * 14.0f, 13.0f, -std::cos(angle) * 14.0f};
        cameraObject->transform()->SetPosition(eye);
        cameraObject->transform()->LookAt({0, 3, 0});
    };
    place(0);
    // Run outside the measured loop, so first-time work shows in first_frame_ms and stays out of
    // the median.
    engine.Tick();
    const double firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - setupStart).count();

    std::vector<double> frameMs;
    // Frame 0 has been drawn already, so the loop carries on from 1.
    int frame = 1;
    for ([[maybe_unused]] auto _ : state) {
        place(frame);
        // Dig now and then: a voxel switched off costs one chunk rebuild.
        if (frame % 30 == 0) voxels[size_t(64 * 64 * 3 + (frame * 37) % 4096)]->SetEnabled(false);
        // Started after the camera move and the dig, so frameMs holds Tick alone, while the
        // benchmark's own time includes them.
        const auto start = Clock::now();
        engine.Tick();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++frame;
    }
    // Both percentiles index the sorted list: with 300 samples the median is entry 150 and p95 is
    // entry 285. The integer division keeps the index below the size for a list that is not empty.
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["median_frame_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    state.counters["p95_frame_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() * 95 / 100];
    // These two come from the last frame drawn and are not averages.
    state.counters["draw_calls"] = render.lastFrameStats().drawCalls;
    state.counters["triangles"] = render.lastFrameStats().triangles;
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["peak_rss_mb"] = PeakResidentMb();
}

}  // namespace

// The fixed count makes runs comparable: the same camera path and the same ten digs, at frames 30
// to 300.
BENCHMARK(BM_VoxelField64x64x4)->Unit(benchmark::kMillisecond)->Iterations(300);

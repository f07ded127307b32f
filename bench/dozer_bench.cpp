// One physics step with the "Dozer" template driving at full input: on flat ground, and on
// a 40 x 40 x 4 field of static boxes (each its own object, as voxel terrain is).

#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameSetup.h"
#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace engine;

std::filesystem::path AssetsPath() { return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets"; }

struct DozerScene {
    explicit DozerScene(bool voxelField) {
        // The game's set-up (every component type the template names), input and physics only.
        EngineSetup setup = GameEngineSetup();
        setup.assets = AssetsPath();
        setup.parts = kInputPart | kPhysicsPart;
        setup.frameDt = 0.02;
        std::string error;
        host = BuildEngine(std::move(setup), error);
        engine = &host->engine();
        world = engine->GetSubsystem<PhysicsWorld>();
        if (voxelField) {
            for (int x = 0; x < 40; ++x)
                for (int y = 0; y < 4; ++y)
                    for (int z = 0; z < 40; ++z) {
                        GameObject* voxel = GameObject::Create("Voxel");
                        voxel->transform()->SetPosition({float(x) - 19.5f, float(y) - 3.5f, float(z) - 19.5f});
                        voxel->AddComponent<BoxCollider>();
                    }
        } else {
            GameObject* floor = GameObject::Create("Floor");
            floor->transform()->SetPosition({0, -0.5f, 0});
            floor->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
        }
        auto prefab = engine->resources().Load<Prefab>("Dozer");
        GameObject* root = prefab ? Instantiate(*prefab, Vector3(0, 0.75f, -15), Quaternion::Identity()) : nullptr;
        if (!root) return;
        controls = root->GetComponent<DozerUserControl>();
        controls->canDrive = true;
        drive = CrossPlatformInput::RegisterVirtualAxis("Drive");
        drive->Update(1.0f);
        for (int i = 0; i < 50; ++i) engine->RunFrame(0.02);  // settled and at speed
    }
    // The work of one physics step: the controls' FixedUpdate (the drive model) and the world.
    void PhysicsStep() {
        controls->FixedUpdate();
        world->FixedStep(0.02);
    }
    std::unique_ptr<EngineHost> host;
    Engine* engine = nullptr;
    PhysicsWorld* world = nullptr;
    DozerUserControl* controls = nullptr;
    std::shared_ptr<VirtualAxis> drive;
};

void RunSteps(benchmark::State& state, bool voxelField) {
    DozerScene scene(voxelField);
    if (!scene.controls) {
        state.SkipWithError("the Dozer template did not load");
        return;
    }
    int steps = 0;
    for ([[maybe_unused]] auto _ : state) {
        scene.PhysicsStep();
        // Keep it on the field: drive back and forth.
        if (++steps % 400 == 0) scene.drive->Update(-scene.drive->GetValue());
    }
}

void BM_DozerStepFlatGround(benchmark::State& state) { RunSteps(state, false); }
void BM_DozerStepVoxelField(benchmark::State& state) { RunSteps(state, true); }
BENCHMARK(BM_DozerStepFlatGround)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DozerStepVoxelField)->Unit(benchmark::kMillisecond);

}  // namespace

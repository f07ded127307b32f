// Physics step cost: a 40 x 40 x 4 field of static voxel boxes (each its own object)
// with dynamic boxes resting on it, and a sixteen-wheel body on that field.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/setup/EngineBuilder.h"

namespace {

using namespace engine;

// An engine with physics alone, from the builder (the project's physics settings).
std::unique_ptr<EngineHost> PhysicsOnly() {
    // Two parent_path calls climb from bench/physics_bench.cpp to the folder above bench, where
    // assets lies.
    EngineSetup setup;
    setup.assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
    setup.parts = kPhysicsPart;
    setup.frameDt = 0.02;
    std::string error;
    return BuildEngine(std::move(setup), error);
}

// Owns the engine and 40 x 4 x 40 = 6,400 separate colliders. engine and world are borrowed from
// host, so they are valid just as long as the Field lives.
struct Field {
    Field() {
        host = PhysicsOnly();
        engine = &host->engine();
        world = engine->GetSubsystem<PhysicsWorld>();
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 4; ++y)
                for (int z = 0; z < 40; ++z) {
                    GameObject* voxel = GameObject::Create("Voxel");
                    // Layer centres run from y -3.5 to -0.5, so with 1 m boxes the top of the
                    // field lies at y 0.
                    voxel->transform()->SetPosition({float(x), float(y) - 3.5f, float(z)});
                    voxel->AddComponent<BoxCollider>();
                }
    }
    // Runs whole engine frames to let bodies come to rest before timing. The measured loops call
    // FixedStep directly instead, which leaves the rest of the frame out of the result.
    void Settle(int steps) {
        for (int i = 0; i < steps; ++i) engine->RunFrame(0.02);
    }
    std::unique_ptr<EngineHost> host;
    Engine* engine = nullptr;
    PhysicsWorld* world = nullptr;
};

void BM_PhysicsStepVoxelField(benchmark::State& state) {
    Field field;
    for (int i = 0; i < 10; ++i) {
        GameObject* crate = GameObject::Create("Crate " + std::to_string(i));
        // The crates stand at x 4, 7, up to 31, well inside the field and 3 m apart, so they rest
        // on voxels and not on one another.
        crate->transform()->SetPosition({4.0f + 3.0f * float(i), 1.0f, 20.0f});
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>()->SetSleepThreshold(0.0f);  // keep them simulated
    }
    field.Settle(100);
    for ([[maybe_unused]] auto _ : state) field.world->FixedStep(0.02);
}
BENCHMARK(BM_PhysicsStepVoxelField)->Unit(benchmark::kMillisecond);

void BuildWheeledBody(const Vector3& position) {
    GameObject* root = GameObject::Create("Dozer");
    root->transform()->SetPosition(position);
    auto* body = root->AddComponent<Rigidbody>();
    body->SetMass(2000.0f);
    body->SetSleepThreshold(0.0f);
    root->AddComponent<BoxCollider>()->SetSize({2.4f, 1.0f, 3.6f});
    for (int i = 0; i < 16; ++i) {
        GameObject* w = GameObject::Create("Wheel");
        w->transform()->SetParent(root->transform(), false);
        // The first eight wheels go on the x = 1 side and the rest on x = -1, with z running from
        // -1.4 to 1.4. Wheel 10 gets x -1 and, as 10 % 8 is 2, z -0.6.
        w->transform()->SetLocalPosition({i < 8 ? 1.0f : -1.0f, -0.5f, -1.4f + 0.4f * float(i % 8)});
        auto* wheel = w->AddComponent<WheelCollider>();
        wheel->radius = 0.3f;
        wheel->suspensionDistance = 0.2f;
        wheel->suspensionSpring = {40000.0f, 4000.0f, 0.5f};
        // Just below the largest finite float (about 3.403e38), so the torque is huge without
        // being infinity.
        wheel->brakeTorque = 3.4e38f;  // parked, but kept awake: the wheels work every step
    }
}

void BM_PhysicsStepSixteenWheels(benchmark::State& state) {
    auto host = PhysicsOnly();
    Engine* engine = &host->engine();
    PhysicsWorld& world = *engine->GetSubsystem<PhysicsWorld>();
    // A single box 1 m thick with its top at y 0: the same body on one collider, to set against
    // the voxel field version.
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
    // The wheels sit 0.5 below the root, so they start 0.5 above the floor, equal to radius plus
    // suspension distance (0.3 + 0.2).
    BuildWheeledBody({0, 1.0f, 0});
    for (int i = 0; i < 50; ++i) engine->RunFrame(0.02);
    for ([[maybe_unused]] auto _ : state) world.FixedStep(0.02);
}
BENCHMARK(BM_PhysicsStepSixteenWheels)->Unit(benchmark::kMillisecond);

void BM_PhysicsStepSixteenWheelsOnVoxelField(benchmark::State& state) {
    Field field;
    BuildWheeledBody({5, 1.2f, 5});
    field.Settle(50);
    for ([[maybe_unused]] auto _ : state) field.world->FixedStep(0.02);
}
BENCHMARK(BM_PhysicsStepSixteenWheelsOnVoxelField)->Unit(benchmark::kMillisecond);

}  // namespace

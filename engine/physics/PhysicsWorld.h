#pragma once
// The physics subsystem: a Bullet world stepped once per engine fixed step.
//
// Each step: pending colliders join the world, moved transforms and kinematic bodies are
// pushed to it, wheels and joint springs apply their forces, the world steps, dynamic
// bodies' poses are written back to their transforms, and the step's contacts are
// delivered (Enter / Stay / Exit, once per collider pair) to the components of both
// parties' objects. See Physics.h for queries and layers.
//
// Transform::hasChanged: the world pushes a body's transform, or one of its colliders', when
// the flag is set and then clears it; writing a dynamic body's pose back clears it as well.
// Static colliders listen to their transforms instead (TransformListener), so that a step
// costs nothing for the ones that did not move: a move of the transform or of any parent,
// and a change of the object's layer, queue the collider for the next step.
//
// Contacts: a pair is reported while their shapes touch (triggers: overlap). A collider
// that is disabled or destroyed ends its contacts: the other party receives Exit after
// the next step. A trigger Exit is only delivered while the other collider still exists
// (OnTriggerExit never receives a dead collider); a collision Exit is delivered with
// whatever of the other party still exists. Components that are disabled, on inactive
// objects or destroyed (even by an earlier callback of the same step) receive nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace physics_detail {
struct WorldImpl;
}

struct PhysicsSettings {
    Vector3 gravity = {0.0f, -9.81f, 0.0f};
    int solverIterations = 10;
    bool queriesHitTriggers = true;
    // collides[a] has bit b set when layers a and b touch.
    std::array<uint32_t, 32> collides{};
    PhysicsSettings();
};

// Reads assets/ProjectSettings/Physics.json (layer names go to Layers). A missing file
// gives the defaults; a malformed one is logged and gives the defaults.
PhysicsSettings LoadPhysicsSettings(const std::filesystem::path& assetsPath);

class PhysicsWorld final : public EngineSubsystem {
public:
    PhysicsWorld();
    explicit PhysicsWorld(const PhysicsSettings& settings);
    ~PhysicsWorld() override;

    void FixedStep(double dt) override;
    void EndFrame() override;
    void OnSceneUnloading() override;

    // The world of the running engine, or null (logged once) when it has none.
    static PhysicsWorld* Current();

    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine

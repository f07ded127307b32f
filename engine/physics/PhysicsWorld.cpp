/*
 * Connects the engine's subsystem calls to the WorldImpl that holds the simulation. Construction
 * loads the settings, builds the WorldImpl and then enlists components that are already active;
 * after that, stepping and frame end are plain forwards. Current() is how other code finds the
 * world, and its callers must cope with null.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

PhysicsWorld::PhysicsWorld() : PhysicsWorld(LoadPhysicsSettings(Engine::Current().options().assetsPath)) {}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_(std::make_unique<physics_detail::WorldImpl>(settings)) {
    // Components that were enabled before the world existed join it now, bodies first.
    if (!Engine::HasCurrent()) return;
    // Everything that is not a body waits here until all objects are scanned, so a collider on an
    // early object cannot join before a body on a later one.
    std::vector<Component*> later;
    for (const auto& object : Engine::Current().objects()) {
        if (!object || object->IsDestroyed() || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components()) {
            if (c->IsDestroyed() || !c->enabled()) continue;
            if (auto* body = dynamic_cast<Rigidbody*>(c.get()))
                impl_->AddBody(body);
            else
                later.push_back(c.get());
        }
    }
    for (Component* c : later) {
        // Wheels are tested before Collider, so a wheel that is also a Collider still goes to
        // AddWheel.
        if (auto* wheel = dynamic_cast<WheelCollider*>(c))
            impl_->AddWheel(wheel);
        else if (auto* collider = dynamic_cast<Collider*>(c))
            impl_->AddCollider(collider);
        else if (auto* hinge = dynamic_cast<HingeJoint*>(c))
            impl_->AddHinge(hinge);
    }
}

// Defaulted here because unique_ptr needs the complete WorldImpl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(double dt) { impl_->Step(dt); }

void PhysicsWorld::EndFrame() { impl_->JoinPending(); }

void PhysicsWorld::OnSceneUnloading() {
    // The old scene's colliders leave one by one as they are destroyed; their pending
    // exits must not reach the next scene's objects.
    impl_->contacts.Clear();
}

PhysicsWorld* PhysicsWorld::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    PhysicsWorld* world = Engine::Current().GetSubsystem<PhysicsWorld>();
    static bool warned = false;
    if (!world && !warned) {
        warned = true;
        Log::Warn("Physics: the engine has no PhysicsWorld subsystem; physics calls do nothing");
    }
    return world;
}

}  // namespace engine

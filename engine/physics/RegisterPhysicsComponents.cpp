/*
 * Makes the body, collider and joint types known to the ComponentRegistry it is given; a further
 * physics component needs its own Register line here, along with the header that declares it.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>();
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<MeshCollider>();
    registry.Register<TerrainCollider>();
    registry.Register<WheelCollider>();
    registry.Register<HingeJoint>();
}

}  // namespace engine

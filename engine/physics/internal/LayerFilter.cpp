/*
 * Answers Bullet's broadphase pair query by turning both proxies into engine objects and applying
 * one pair test, which rules pairs out by body and kind before it consults the layers.
 */
#include "engine/physics/internal/LayerFilter.h"

#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_detail {

bool ObjectsMayTouch(const WorldImpl& world, const PhysicsObject& a, const PhysicsObject& b) {
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;  // parts of one body
    if (!a.rigidbody && !b.rigidbody) return false;               // static with static
    const bool trigger = a.kind == ObjectKind::Trigger || b.kind == ObjectKind::Trigger;
    // Triggers are exempt, so a kinematic body can still pair with a static trigger.
    if (!trigger && !a.dynamic && !b.dynamic) return false;  // kinematic against static
    return world.LayersCollide(a.layer, b.layer);
}

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const PhysicsObject* a = ObjectOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
    const PhysicsObject* b = ObjectOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
    // An object without a user pointer has no layer to test, so its pairs pass.
    if (!a || !b) return true;
    return ObjectsMayTouch(world_, *a, *b);
}

}  // namespace engine::physics_detail

/*
 * Measures the space each rigid body takes up as one world box, grown from its own collision
 * object, its attached triggers and its wheels, and pairs that box with the body's velocities. The
 * helpers share a flag with the caller that tells whether the box holds anything yet, so the first
 * box replaces the unset one instead of being merged with it.
 */
#include "engine/physics/BodyReach.h"

#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

void Include(Bounds& box, bool& any, const btVector3& min, const btVector3& max) {
    const Bounds b = Bounds::FromMinMax(FromBt(min), FromBt(max));
    if (any)
        box.Encapsulate(b);
    else
        box = b;
    any = true;
}

void IncludeObject(Bounds& box, bool& any, const btCollisionObject* object) {
    if (!object || !object->getCollisionShape()) return;
    const auto* compound = dynamic_cast<const btCompoundShape*>(object->getCollisionShape());
    // An empty compound has nothing to add; skipping it leaves `any` false, so the body can still
    // fall back to a point.
    if (compound && compound->getNumChildShapes() == 0) return;
    btVector3 min, max;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
    Include(box, any, min, max);
}

}  // namespace

void GatherBodyReach(std::vector<BodyReach>& out) {
    out.clear();
    WorldImpl* world = CurrentWorld();
    if (!world) return;
    world->JoinPending();  // a body made since the last step has its colliders placed
    for (BodyNode* node : world->bodies) {
        Rigidbody* rb = node->rigidbody;
        Bounds box;
        bool any = false;
        IncludeObject(box, any, node->object.object.get());
        for (ColliderNode* trigger : node->triggers)
            if (trigger->owner) IncludeObject(box, any, trigger->owner->object.get());
        for (WheelState* wheel : world->wheels) {
            WheelCollider* w = wheel->wheel;
            if (FindBody(w) != rb) continue;
            const Vector3 centre = w->transform()->TransformPoint(w->center);
            // The suspension travel is added unscaled: radius 0.4, y scale 2 and travel 0.2 give
            // 0.4 * 2 + 0.2 = 1.0, a cube two units wide.
            const float r = w->radius * w->transform()->lossyScale().y + w->suspensionDistance;
            Include(box, any, ToBt(centre - Vector3(r, r, r)), ToBt(centre + Vector3(r, r, r)));
        }
        const Vector3 held = FromBt(world->BodyObjectTransform(*node).getOrigin());
        if (!any) box = Bounds(held, Vector3::Zero());
        out.push_back({box, rb->velocity(), rb->angularVelocity()});
        // Moved by its transform since the step (placed at a level's start): there too.
        const Vector3 shift = rb->transform()->position() - held;
        // The limit is on the squared length, so shifts up to 0.001 units add no second entry.
        if (shift.SqrMagnitude() > 1e-6f)
            out.push_back({Bounds(box.center + shift, box.Size()), out.back().velocity, out.back().angularVelocity});
    }
}

}  // namespace engine

#include "engine/physics/internal/WheelSweeps.h"

#include "engine/physics/internal/LayerFilter.h"
#include "engine/physics/internal/ParallelJobs.h"
#include "engine/physics/internal/SweepBounds.h"
#include "engine/physics/internal/SweepCandidates.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Whether a sweep for a wheel of `body` on `layer` considers the object at all: not its own
// body, no trigger, and only layers the wheel collides with.
bool Eligible(const WorldImpl& world, const WheelSweep& sweep, const btCollisionObject* object) {
    const PhysicsObject* o = ObjectOf(object);
    if (!o || o->kind == ObjectKind::Trigger) return false;
    if (o->rigidbody && o->rigidbody == sweep.body) return false;
    return world.LayersCollide(sweep.layer, o->layer);
}

// The closest hit, with the compound child or triangle that was hit.
struct ClosestHit final : btCollisionWorld::ClosestConvexResultCallback {
    ClosestHit(const btTransform& from, const btTransform& to)
        : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    int childIndex = -1;
};

// Tests the objects the broadphase offers, in its order, as the world's own sweep would: it
// stops once a hit is at the very start, and skips what cannot be hit before the closest hit so
// far (`SweepBounds`). The broadphase walk runs on this job's own stack, so sweeps run side by side.
void Sweep(const WorldImpl& world, WheelSweep& sweep, TraversalStack& stack) {
    const btCylinderShapeX cast(sweep.halfExtents);
    ClosestHit closest(sweep.from, sweep.to);
    SweepBounds bounds;
    const bool bounded = bounds.Set(cast, sweep.from, sweep.to, 0.0f);
    ForEachSweepCandidate(
        *world.broadphase, SweepRay(cast, sweep.from, sweep.to), stack, [&](const btCollisionObject* object) {
            if (closest.m_closestHitFraction == btScalar(0) || !Eligible(world, sweep, object)) return;
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (bounded && !bounds.Reaches(proxy->m_aabbMin, proxy->m_aabbMax, closest.m_closestHitFraction)) return;
            btCollisionWorld::objectQuerySingle(&cast, sweep.from, sweep.to, const_cast<btCollisionObject*>(object),
                                                object->getCollisionShape(), object->getWorldTransform(), closest,
                                                0.0f);
        });
    sweep.hit = closest.hasHit();
    sweep.fraction = closest.m_closestHitFraction;
    sweep.normal = closest.m_hitNormalWorld;
    sweep.point = closest.m_hitPointWorld;
    sweep.object = closest.m_hitCollisionObject;
    sweep.childIndex = closest.childIndex;
}

}  // namespace

void WheelSweeper::Run(const WorldImpl& world) {
    if (stacks_.size() < sweeps.size()) stacks_.resize(sweeps.size());
    ParallelJobs::Shared().Run(sweeps.size(), [&](size_t i) { Sweep(world, sweeps[i], stacks_[i]); });
}

}  // namespace engine::physics_detail

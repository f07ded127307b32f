#include "engine/physics/internal/WheelSweeps.h"

#include "engine/physics/internal/LayerFilter.h"
#include "engine/physics/internal/ParallelJobs.h"
#include "engine/physics/internal/SweepBounds.h"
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

// Lists, in the broadphase's order, the objects a sweep's bounds touch that it considers,
// and tests none of them: the broadphase keeps a single traversal stack, so this part runs
// on the calling thread.
struct CandidateCollector final : btCollisionWorld::ConvexResultCallback {
    CandidateCollector(const WorldImpl& w, const WheelSweep& s, std::vector<const btCollisionObject*>& out)
        : world(w), sweep(s), candidates(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (Eligible(world, sweep, object)) candidates.push_back(object);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return 1; }
    const WorldImpl& world;
    const WheelSweep& sweep;
    std::vector<const btCollisionObject*>& candidates;
};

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

// Tests the candidates in their order, as the world's own sweep would after its broadphase
// pass: it stops once a hit is at the very start, and skips what cannot be hit before the
// closest hit so far (`SweepBounds`).
void Sweep(WheelSweep& sweep, const btCollisionObject* const* begin, const btCollisionObject* const* end) {
    const btCylinderShapeX cast(sweep.halfExtents);
    ClosestHit closest(sweep.from, sweep.to);
    SweepBounds bounds;
    const bool bounded = bounds.Set(cast, sweep.from, sweep.to, 0.0f);
    for (const btCollisionObject* const* it = begin; it != end; ++it) {
        const btCollisionObject* object = *it;
        if (closest.m_closestHitFraction == btScalar(0)) break;
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (bounded && !bounds.Reaches(proxy->m_aabbMin, proxy->m_aabbMax, closest.m_closestHitFraction)) continue;
        btCollisionWorld::objectQuerySingle(&cast, sweep.from, sweep.to, const_cast<btCollisionObject*>(object),
                                            object->getCollisionShape(), object->getWorldTransform(), closest, 0.0f);
    }
    sweep.hit = closest.hasHit();
    sweep.fraction = closest.m_closestHitFraction;
    sweep.normal = closest.m_hitNormalWorld;
    sweep.point = closest.m_hitPointWorld;
    sweep.object = closest.m_hitCollisionObject;
    sweep.childIndex = closest.childIndex;
}

}  // namespace

void WheelSweeper::Run(const WorldImpl& world) {
    candidates_.clear();
    firstCandidate_.clear();
    for (const WheelSweep& sweep : sweeps) {
        firstCandidate_.push_back(candidates_.size());
        const btCylinderShapeX cast(sweep.halfExtents);
        CandidateCollector collector(world, sweep, candidates_);
        world.world->convexSweepTest(&cast, sweep.from, sweep.to, collector, 0.0f);
    }
    firstCandidate_.push_back(candidates_.size());
    ParallelJobs::Shared().Run(sweeps.size(), [&](size_t i) {
        Sweep(sweeps[i], candidates_.data() + firstCandidate_[i], candidates_.data() + firstCandidate_[i + 1]);
    });
}

}  // namespace engine::physics_detail

#pragma once
// The broadphase pass of a convex sweep on the caller's own traversal stack. The collision
// world's convexSweepTest walks the broadphase's trees with one stack the broadphase keeps, so
// only one sweep at a time may use it; this walk visits the same objects in the same order
// (the same ray, bounds and tree traversal), so several sweeps can list theirs side by side.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

using TraversalStack = btAlignedObjectArray<const btDbvtNode*>;

// The ray and bounds that the world's convex sweep hands its broadphase.
struct SweepRay {
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    btVector3 directionInverse{0, 0, 0};
    unsigned int signs[3] = {0, 0, 0};
    btScalar lambdaMax = 0;
    btVector3 shapeMin{0, 0, 0}, shapeMax{0, 0, 0};  // the cast shape's bounds, turning included

    SweepRay(const btConvexShape& cast, const btTransform& from, const btTransform& to);
};

// Calls visit(object) for every object whose bounds the sweep's path touches, in the order
// btCollisionWorld::convexSweepTest would offer them to its callback.
template <class Visit>
void ForEachSweepCandidate(const btDbvtBroadphase& broadphase, const SweepRay& ray, TraversalStack& stack,
                           Visit&& visit) {
    struct Leaves : btDbvt::ICollide {
        Visit& visit;
        explicit Leaves(Visit& v) : visit(v) {}
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
    } leaves(visit);
    // rayTestInternal takes the signs by a non-const pointer; it only reads them.
    unsigned int signs[3] = {ray.signs[0], ray.signs[1], ray.signs[2]};
    for (const btDbvt& set : broadphase.m_sets)
        set.rayTestInternal(set.m_root, ray.from, ray.to, ray.directionInverse, signs, ray.lambdaMax, ray.shapeMin,
                            ray.shapeMax, stack, leaves);
}

}  // namespace engine::physics_detail

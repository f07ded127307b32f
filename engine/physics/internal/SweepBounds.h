#pragma once
// Bounds of a linear convex sweep cut short at its closest hit so far. Whatever lies outside
// them cannot be hit any earlier, so a sweep may skip it before the costly time-of-impact
// search without changing what it finds.

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

struct SweepBounds {
    // Well above the time-of-impact search's own tolerance (1 mm), so nothing it would report
    // sooner than the closest hit is ever skipped.
    static constexpr btScalar kSlack = 0.01f;

    btVector3 start{0, 0, 0}, travel{0, 0, 0};   // the shape's origin at fraction 0, and its motion
    btVector3 boxMin{0, 0, 0}, boxMax{0, 0, 0};  // the shape's bounds about its origin, slack added

    // A sweep of `shape` from `from` to `to`, seen in the space `toSpace` maps into (null for
    // world space); false when the sweep turns, which these bounds do not cover.
    bool Set(const btConvexShape& shape, const btTransform& from, const btTransform& to, btScalar extraMargin,
             const btTransform* toSpace = nullptr) {
        if (!(from.getBasis() == to.getBasis())) return false;
        const btTransform a = toSpace ? *toSpace * from : from, b = toSpace ? *toSpace * to : to;
        start = a.getOrigin();
        travel = b.getOrigin() - start;
        shape.getAabb(btTransform(a.getBasis()), boxMin, boxMax);
        const btVector3 grow(kSlack + extraMargin, kSlack + extraMargin, kSlack + extraMargin);
        boxMin -= grow;
        boxMax += grow;
        return true;
    }

    // Whether the box [lo, hi] can be touched before `fraction` of the sweep.
    bool Reaches(const btVector3& lo, const btVector3& hi, btScalar fraction) const {
        const btVector3 at = start + travel * fraction;
        btVector3 sweptMin = start, sweptMax = start;
        sweptMin.setMin(at);
        sweptMax.setMax(at);
        sweptMin += boxMin;
        sweptMax += boxMax;
        return lo.x() <= sweptMax.x() && hi.x() >= sweptMin.x() && lo.y() <= sweptMax.y() && hi.y() >= sweptMin.y() &&
               lo.z() <= sweptMax.z() && hi.z() >= sweptMin.z();
    }
};

}  // namespace engine::physics_detail

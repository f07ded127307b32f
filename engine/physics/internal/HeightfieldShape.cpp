#include "engine/physics/internal/HeightfieldShape.h"

#include <algorithm>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/internal/SweepBounds.h"

namespace engine::physics_detail {

namespace {

struct Triangle {
    btVector3 v[3];
    int partId, index;
};

// The triangles of a query, in the heightfield's order, that a sweep's bounds reach at all.
struct Collector final : btTriangleCallback {
    Collector(const SweepBounds& b, btScalar f) : bounds(b), fraction(f) {}
    void processTriangle(btVector3* t, int partId, int index) override {
        btVector3 lo = t[0], hi = t[0];
        lo.setMin(t[1]);
        lo.setMin(t[2]);
        hi.setMax(t[1]);
        hi.setMax(t[2]);
        if (bounds.Reaches(lo, hi, fraction)) triangles.push_back({{t[0], t[1], t[2]}, partId, index});
    }
    const SweepBounds& bounds;
    btScalar fraction;
    std::vector<Triangle> triangles;
};

// The point of triangle abc nearest p.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// A triangle cast as btTriangleConvexcastCallback::processTriangle casts it: a hit when the
// time-of-impact search finds one with a usable normal before the query's starting fraction.
struct Cast {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

Cast CastTriangle(const btTriangleConvexcastCallback& cast, const Triangle& t) {
    btTriangleShape triangleShape(t.v[0], t.v[1], t.v[2]);
    triangleShape.setMargin(cast.m_triangleCollisionMargin);
    btVoronoiSimplexSolver simplexSolver;
    btGjkEpaPenetrationDepthSolver penetrationSolver;
    btContinuousConvexCollision caster(cast.m_convexShape, &triangleShape, &simplexSolver, &penetrationSolver);
    btConvexCast::CastResult result;
    result.m_fraction = btScalar(1.);
    result.m_allowedPenetration = cast.m_allowedPenetration;
    Cast out;
    if (!caster.calcTimeOfImpact(cast.m_convexShapeFrom, cast.m_convexShapeTo, cast.m_triangleToWorld,
                                 cast.m_triangleToWorld, result))
        return out;
    if (result.m_normal.length2() <= btScalar(0.0001) || !(result.m_fraction < cast.m_hitFraction)) return out;
    result.m_normal.normalize();
    out = {true, result.m_fraction, result.m_normal, result.m_hitPoint};
    return out;
}

// The sweep of one query seen from the heightfield: where its shape's origin goes and how far
// the shape reaches from it along any direction (support mapping, margin included).
struct Sweep {
    const btTriangleConvexcastCallback& cast;
    const SweepBounds& bounds;
    btMatrix3x3 basis;  // the shape's axes in the heightfield's space
    btScalar slack;     // the triangles' margin and the bounds' slack

    // Whether the shape can come within the slack of triangle t before `fraction`: false when
    // the triangle lies beyond the swept shape along the axis from the shape (at `fraction`)
    // to the triangle's nearest point. Any axis gives a sound answer; this one is tight.
    bool Reaches(const Triangle& t, btScalar fraction) const {
        const btVector3 at = bounds.start + bounds.travel * fraction;
        btVector3 axis = ClosestOnTriangle(at, t.v[0], t.v[1], t.v[2]) - at;
        const btScalar length = axis.length();
        if (length < btScalar(1e-4)) return true;
        axis /= length;
        const btVector3 local = cast.m_convexShape->localGetSupportingVertex(axis * basis);
        const btScalar shapeFar = std::max(bounds.start.dot(axis), at.dot(axis)) + (basis * local).dot(axis);
        const btScalar triangleNear = std::min({t.v[0].dot(axis), t.v[1].dot(axis), t.v[2].dot(axis)});
        return triangleNear - shapeFar <= slack;
    }
};

// The triangle nearest the line the shape's origin sweeps along: most likely the earliest hit.
size_t Probe(const std::vector<Triangle>& triangles, const SweepBounds& bounds) {
    const btScalar length2 = bounds.travel.length2();
    size_t best = 0;
    btScalar bestDistance = BT_LARGE_FLOAT;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const btVector3 centre = (triangles[i].v[0] + triangles[i].v[1] + triangles[i].v[2]) / btScalar(3);
        btVector3 offset = centre - bounds.start;
        if (length2 > 0) offset -= bounds.travel * (offset.dot(bounds.travel) / length2);
        if (offset.length2() < bestDistance) bestDistance = offset.length2(), best = i;
    }
    return best;
}

}  // namespace

// A sweep keeps the earliest hit, and of equal ones the last reported, so a triangle that
// cannot be reached before a hit known to come changes nothing: the triangle under the sweep's
// line is cast first for such a bound, then the triangles are reported in their own order,
// each cast only when the swept shape can reach it before the earliest hit known.
void HeightfieldShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
    auto* cast = dynamic_cast<btTriangleConvexcastCallback*>(callback);
    SweepBounds bounds;
    const btTransform toLocal = cast ? cast->m_triangleToWorld.inverse() : btTransform::getIdentity();
    // The triangles' margin widens them; the sweep's shape bounds already hold its own.
    if (!cast || !bounds.Set(*cast->m_convexShape, cast->m_convexShapeFrom, cast->m_convexShapeTo,
                             cast->m_triangleCollisionMargin, &toLocal))
        return btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
    Collector collector(bounds, cast->m_hitFraction);
    btHeightfieldTerrainShape::processAllTriangles(&collector, aabbMin, aabbMax);
    const std::vector<Triangle>& triangles = collector.triangles;
    if (triangles.empty()) return;

    const Sweep sweep{*cast, bounds, toLocal.getBasis() * cast->m_convexShapeFrom.getBasis(),
                      cast->m_triangleCollisionMargin + SweepBounds::kSlack};
    const size_t probe = Probe(triangles, bounds);
    const Cast probed = CastTriangle(*cast, triangles[probe]);
    btScalar earliest = probed.hit ? std::min(cast->m_hitFraction, probed.fraction) : cast->m_hitFraction;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (i != probe && !sweep.Reaches(triangles[i], earliest)) continue;
        const Cast hit = i == probe ? probed : CastTriangle(*cast, triangles[i]);
        if (!hit.hit) continue;
        cast->reportHit(hit.normal, hit.point, hit.fraction, triangles[i].partId, triangles[i].index);
        earliest = std::min(earliest, hit.fraction);
    }
}

}  // namespace engine::physics_detail

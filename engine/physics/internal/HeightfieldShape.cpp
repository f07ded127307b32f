#include "engine/physics/internal/HeightfieldShape.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/internal/SweepBounds.h"

namespace engine::physics_detail {

namespace {

// Passes on to a sweep's own callback only the triangles its bounds reach before its
// current closest hit (which it lowers as it finds hits).
struct ReachableTriangles final : btTriangleCallback {
    ReachableTriangles(btTriangleConvexcastCallback& c, const SweepBounds& b) : cast(c), bounds(b) {}
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        btVector3 lo = triangle[0], hi = triangle[0];
        lo.setMin(triangle[1]);
        lo.setMin(triangle[2]);
        hi.setMax(triangle[1]);
        hi.setMax(triangle[2]);
        if (bounds.Reaches(lo, hi, cast.m_hitFraction)) cast.processTriangle(triangle, partId, triangleIndex);
    }
    btTriangleConvexcastCallback& cast;
    const SweepBounds& bounds;
};

}  // namespace

void HeightfieldShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
    auto* cast = dynamic_cast<btTriangleConvexcastCallback*>(callback);
    SweepBounds bounds;
    const btTransform toLocal = cast ? cast->m_triangleToWorld.inverse() : btTransform::getIdentity();
    // The triangles' margin widens them; the sweep's shape bounds already hold its own.
    if (!cast || !bounds.Set(*cast->m_convexShape, cast->m_convexShapeFrom, cast->m_convexShapeTo,
                             cast->m_triangleCollisionMargin, &toLocal))
        return btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
    ReachableTriangles reachable(*cast, bounds);
    btHeightfieldTerrainShape::processAllTriangles(&reachable, aabbMin, aabbMax);
}

}  // namespace engine::physics_detail

#pragma once
// The terrain collider's heightfield. A convex sweep over it (the wheels' ground search,
// every physics step) would run a time-of-impact search against every triangle under the
// sweep's whole bounds; this shape hands a sweep only the triangles it can reach before its
// closest hit so far. What a sweep finds is unchanged.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace engine::physics_detail {

class HeightfieldShape final : public btHeightfieldTerrainShape {
public:
    using btHeightfieldTerrainShape::btHeightfieldTerrainShape;
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
};

}  // namespace engine::physics_detail

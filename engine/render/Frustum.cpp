/*
 * Culls by comparing boxes and points with six inward-facing planes taken from a view-projection
 * matrix, and fits axis-aligned boxes around transformed ones.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 centre = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // Absolute matrix entries add up each local axis's largest reach, so rotation and mirroring
    // cannot shrink the box.
    const Vector3 extents{std::abs(m(0, 0)) * e.x + std::abs(m(0, 1)) * e.y + std::abs(m(0, 2)) * e.z,
                          std::abs(m(1, 0)) * e.x + std::abs(m(1, 1)) * e.y + std::abs(m(1, 2)) * e.z,
                          std::abs(m(2, 0)) * e.x + std::abs(m(2, 1)) * e.y + std::abs(m(2, 2)) * e.z};
    Bounds out;
    out.center = centre;
    out.extents = extents;
    return out;
}

Frustum::Frustum(const Matrix4x4& vp) {
    const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
    // -w <= x becomes row3 + row0 >= 0, and x <= w becomes row3 - row0 >= 0; y and z follow alike.
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = std::sqrt(raw[i].x * raw[i].x + raw[i].y * raw[i].y + raw[i].z * raw[i].z);
        // Unit normals make the plane values true distances; a zero normal is left undivided.
        planes_[i] = len > 0.0f ? raw[i] / len : raw[i];
    }
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vector4& p : planes_) {
        const float distance = p.x * box.center.x + p.y * box.center.y + p.z * box.center.z + p.w;
        // The box's reach along the normal, so the sum below is its innermost corner's distance.
        const float radius =
            std::abs(p.x) * box.extents.x + std::abs(p.y) * box.extents.y + std::abs(p.z) * box.extents.z;
        if (distance + radius < 0.0f) return false;
    }
    return true;
}

bool Frustum::Contains(const Vector3& point) const {
    for (const Vector4& p : planes_)
        if (p.x * point.x + p.y * point.y + p.z * point.z + p.w < 0.0f) return false;
    return true;
}

}  // namespace engine

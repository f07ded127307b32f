#include "engine/core/math/Bounds.h"

#include "engine/core/math/Mathf.h"

namespace engine {

bool Bounds::IntersectRay(const Vector3& origin, const Vector3& direction, float& distance) const {
    const Vector3 mn = Min();
    const Vector3 mx = Max();
    float tMin = 0.0f;  // the ray starts at the origin: never report hits behind it
    float tMax = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = direction[axis];
        if (Mathf::Abs(d) < 1e-12f) {
            // Parallel to this slab: must already be between its planes.
            if (o < mn[axis] || o > mx[axis]) return false;
            continue;
        }
        const float inv = 1.0f / d;
        float t0 = (mn[axis] - o) * inv;
        float t1 = (mx[axis] - o) * inv;
        if (t0 > t1) {
            const float tmp = t0;
            t0 = t1;
            t1 = tmp;
        }
        tMin = Mathf::Max(tMin, t0);
        tMax = Mathf::Min(tMax, t1);
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

}  // namespace engine

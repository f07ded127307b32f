#pragma once
// View-frustum tests for culling: six planes from a view-projection matrix.

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Vector4.h"

namespace engine {

// The box around `local` after `matrix` (exact for the box's corners).
Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

class Frustum {
public:
    Frustum() = default;
    // Planes of GL clip space (-w <= x, y, z <= w) pulled back through `viewProjection`.
    explicit Frustum(const Matrix4x4& viewProjection);

    // False only when the box is wholly outside one plane (may keep a few boxes near corners).
    bool Intersects(const Bounds& box) const;
    bool Contains(const Vector3& point) const;

private:
    Vector4 planes_[6];  // (normal, d): inside where dot(normal, p) + d >= 0
};

}  // namespace engine

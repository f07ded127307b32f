#pragma once
// Axis-aligned bounding box stored as center and extents (half the size).

#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half of Size(); each component should be >= 0

    constexpr Bounds() = default;
    // Box with the given center and full size.
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}
    static constexpr Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        Bounds b;
        b.SetMinMax(min, max);
        return b;
    }

    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& size) { extents = size * 0.5f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr void SetMin(const Vector3& min) { SetMinMax(min, Max()); }
    constexpr void SetMax(const Vector3& max) { SetMinMax(Min(), max); }
    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Grows the box to include the point / the other box.
    constexpr void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
    }
    constexpr void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
    }
    // Grows the SIZE by `amount` along every axis (extents by amount / 2).
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    // True if the point is inside or on the surface.
    constexpr bool Contains(const Vector3& p) const {
        const Vector3 mn = Min(), mx = Max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    // Closest point on or inside the box; the point itself when it is inside.
    constexpr Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Min(Vector3::Max(p, Min()), Max()); }
    // Squared distance from the point to the box (0 when inside).
    constexpr float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }
    // Squared distance from the point to the box's farthest corner.
    constexpr float SqrFarthestDistance(const Vector3& p) const {
        const Vector3 d = p - center;
        return (Vector3{d.x < 0 ? -d.x : d.x, d.y < 0 ? -d.y : d.y, d.z < 0 ? -d.z : d.z} + extents).SqrMagnitude();
    }
    // True if the boxes overlap or touch.
    constexpr bool Intersects(const Bounds& o) const {
        const Vector3 amn = Min(), amx = Max(), bmn = o.Min(), bmx = o.Max();
        return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z && amx.z >= bmn.z;
    }

    // Ray / box test (slab method). On a hit returns true and sets `distance` to the
    // distance along the ray to the first point in the box: 0 if the origin is inside.
    // `direction` need not be normalized; `distance` is then in units of its length.
    bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance) const;
    bool IntersectRay(const Ray& ray, float& distance) const {
        return IntersectRay(ray.origin, ray.direction, distance);
    }
    bool IntersectRay(const Ray& ray) const {
        float d = 0.0f;
        return IntersectRay(ray, d);
    }

    // Approximate equality of center and extents (per Vector3::operator==).
    constexpr bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

}  // namespace engine

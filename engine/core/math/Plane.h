#pragma once
// Infinite plane: the points p with Dot(normal, p) + distance == 0.
// `normal` is unit length; `distance` is the signed distance from the plane to the
// origin measured along the normal (a plane through point P has distance = -Dot(n, P)).

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct Plane {
    Vector3 normal = Vector3::Up();
    float distance = 0.0f;

    Plane() = default;
    // Plane with the given normal (normalized here) through inPoint.
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    // Plane with the given normal (normalized here) and distance.
    Plane(const Vector3& inNormal, float d) : normal(inNormal.Normalized()), distance(d) {}
    // Plane through three points; the normal follows the left-hand rule, i.e. it is
    // Cross(b - a, c - a) normalized (points seen clockwise from the normal side).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::Cross(b - a, c - a).Normalized()), distance(-Vector3::Dot(normal, a)) {}

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
        normal = inNormal.Normalized();
        distance = -Vector3::Dot(normal, inPoint);
    }

    // Signed distance: positive on the side the normal points to.
    constexpr float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    // True if p is on the positive (normal) side of the plane.
    constexpr bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    constexpr bool SameSide(const Vector3& a, const Vector3& b) const {
        const float da = GetDistanceToPoint(a);
        const float db = GetDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    constexpr Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    constexpr Plane Flipped() const {
        Plane pl;
        pl.normal = -normal;
        pl.distance = -distance;
        return pl;
    }
    void Flip() { *this = Flipped(); }
    // Moves the plane by `translation`.
    constexpr void Translate(const Vector3& translation) { distance -= Vector3::Dot(normal, translation); }

    // Intersects the ray with the plane. On a hit in front of the origin returns true and
    // sets `enter` to the distance along the ray. A ray parallel to the plane returns false
    // with enter = 0; a plane behind the ray returns false with enter set to the (negative)
    // distance of the intersection.
    bool Raycast(const Ray& ray, float& enter) const {
        const float vdot = Vector3::Dot(ray.direction, normal);
        const float ndot = -Vector3::Dot(ray.origin, normal) - distance;
        if (Mathf::Approximately(vdot, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }
};

}  // namespace engine

#pragma once
// 3D float vector.
//
// Coordinate system (engine-wide): LEFT-HANDED, +X right, +Y up, +Z forward.
// Cross() is the ordinary component formula; in this left-handed frame
// Cross(Up, Forward) == Right and Cross(Right, Up) == Forward.

#include <cassert>
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector2.h"

namespace engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Tolerance used by operator== (compared against the squared distance as
    // kEpsilon * kEpsilon) and by Normalize().
    static constexpr float kEpsilon = 1e-5f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Vector2 (x, y) -> Vector3 (x, y, z).
    explicit constexpr Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

    // ---- conversions to / from Vector2 ----
    constexpr Vector2 XY() const { return {x, y}; }
    // Ground-plane projection (drops height): (x, z).
    constexpr Vector2 XZ() const { return {x, z}; }
    static constexpr Vector3 FromXY(const Vector2& v, float z = 0.0f) { return {v.x, v.y, z}; }
    // Ground-plane vector (v.x -> x, v.y -> z) at the given height.
    static constexpr Vector3 FromXZ(const Vector2& v, float y = 0.0f) { return {v.x, y, v.y}; }

    // ---- constants ----
    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 PositiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector3 NegativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // ---- element access (0 = x, 1 = y, 2 = z) ----
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    // ---- length ----
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction, or Zero() when the length is <= kEpsilon.
    Vector3 Normalized() const {
        const float mag = Magnitude();
        if (mag > kEpsilon) return {x / mag, y / mag, z / mag};
        return Zero();
    }
    void Normalize() { *this = Normalized(); }
    constexpr void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }

    // ---- operators ----
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Component-wise product / quotient (same as Scale()).
    constexpr Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vector3 operator/(const Vector3& o) const { return {x / o.x, y / o.y, z / o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(const Vector3& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    constexpr Vector3& operator/=(const Vector3& o) {
        x /= o.x;
        y /= o.y;
        z /= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Approximate equality: squared distance < kEpsilon^2 (1e-10).
    constexpr bool operator==(const Vector3& o) const { return (*this - o).SqrMagnitude() < kEpsilon * kEpsilon; }
    // Exact component comparison (for hashing, serialization round trips...).
    static constexpr bool ExactlyEqual(const Vector3& a, const Vector3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

    // ---- static helpers ----
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        const Vector3 d = target - current;
        const float sqDist = d.SqrMagnitude();
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        const float dist = std::sqrt(sqDist);
        return current + d / dist * maxDistanceDelta;
    }
    // Unsigned angle in degrees, [0, 180]. 0 if either vector is (near) zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Angle in degrees, [-180, 180], signed by the rotation direction around `axis`
    // (left-hand rule, as with Quaternion::AngleAxis: positive is clockwise when seen
    // from the tip of `axis` looking back at the origin).
    // Example: SignedAngle(Forward, Right, Up) == +90.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        if (sqr > maxLength * maxLength) {
            const float mag = std::sqrt(sqr);
            return v / mag * maxLength;
        }
        return v;
    }
    // Vector projection of v onto onNormal (need not be unit). Zero if onNormal is zero.
    static constexpr Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sqr = Dot(onNormal, onNormal);
        if (sqr < Mathf::Epsilon) return Zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    // v minus its component along planeNormal (need not be unit).
    static constexpr Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        const float sqr = Dot(planeNormal, planeNormal);
        if (sqr < Mathf::Epsilon) return v;
        return v - planeNormal * (Dot(v, planeNormal) / sqr);
    }
    // Reflects a direction off the plane defined by the (unit) normal.
    static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
        const float factor = -2.0f * Dot(inNormal, inDirection);
        return inNormal * factor + inDirection;
    }
    // Per-frame critically damped spring, see Mathf::SmoothDamp.
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace engine

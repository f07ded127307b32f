#pragma once
// Rotation quaternion (x, y, z, w) with w the scalar part.
//
// Conventions (engine-wide):
//   * Left-handed frame: +X right, +Y up, +Z forward. The quaternion algebra is the
//     ordinary Hamilton product; a positive angle rotates by the left-hand rule, so
//     AngleAxis(90, Up) * Forward == Right.
//   * a * b applies b first, then a:  (a * b) * v == a * (b * v).
//   * Euler angles are in degrees, applied Z (roll) first, then X (pitch), then Y (yaw):
//     Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
//     EulerAngles() returns each angle in [0, 360); pitch comes back in [0, 90] or
//     [270, 360). At the gimbal poles (pitch = +-90) roll is reported as 0 and the
//     whole yaw/roll rotation is put into yaw.

#include <cassert>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // operator== treats two quaternions as equal when Dot(a, b) > 1 - kEpsilon.
    static constexpr float kEpsilon = 1e-6f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    // ---- construction ----
    // Rotation of `degrees` around `axis` (need not be unit; zero axis -> Identity).
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Euler angles in degrees, Z then X then Y (see the header comment).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Rotation whose forward (+Z) axis points along `forward` and whose up (+Y) axis is
    // as close to `upwards` as possible: result * Forward == forward.Normalized().
    // Zero forward -> Identity; forward parallel to upwards -> FromToRotation(Forward, forward).
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::Up());
    // Shortest-arc rotation taking direction `from` to direction `to`.
    // Zero input -> Identity; opposite directions -> 180 degrees around a perpendicular axis.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    // ---- read back ----
    // Euler angles in degrees, each in [0, 360). Euler(EulerAngles()) is the same rotation.
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees) { *this = Euler(degrees); }
    // Angle in degrees [0, 360] and unit axis. Identity gives 0 degrees around +X.
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::Up()) { *this = LookRotation(view, up); }
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

    // ---- algebra ----
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Unit quaternion, or Identity when (near) zero.
    Quaternion Normalized() const;
    void Normalize() { *this = Normalized(); }
    static Quaternion Normalize(const Quaternion& q) { return q.Normalized(); }
    // Inverse rotation (exact inverse: conjugate / |q|^2).
    static Quaternion Inverse(const Quaternion& q);
    Quaternion Inverse() const { return Inverse(*this); }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees [0, 180] between two rotations (q and -q count as the same).
    static float Angle(const Quaternion& a, const Quaternion& b);

    // ---- interpolation ----
    // Spherical interpolation along the shortest path, t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalized linear interpolation along the shortest path (faster, not constant speed).
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Rotates `from` towards `to` by at most maxDegreesDelta (negative moves away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // ---- operators ----
    // Hamilton product: (a * b) applies b first, then a.
    constexpr Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    constexpr Quaternion& operator*=(const Quaternion& r) {
        *this = *this * r;
        return *this;
    }
    // Rotates a vector (assumes a unit quaternion).
    constexpr Vector3 operator*(const Vector3& v) const {
        const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
        const float xx = x * x2, yy = y * y2, zz = z * z2;
        const float xy = x * y2, xz = x * z2, yz = y * z2;
        const float wx = w * x2, wy = w * y2, wz = w * z2;
        return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
    }
    constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }

    // Approximate equality: Dot(a, b) > 1 - kEpsilon. Note that q and -q (the same
    // rotation) compare unequal, as in the usual engine convention; use SameRotation
    // to compare rotations.
    constexpr bool operator==(const Quaternion& o) const { return Dot(*this, o) > 1.0f - kEpsilon; }
    // True when a and b represent the same rotation (within tolerance), including q vs -q.
    static constexpr bool SameRotation(const Quaternion& a, const Quaternion& b) {
        const float d = Dot(a, b);
        return (d < 0.0f ? -d : d) > 1.0f - kEpsilon;
    }
    static constexpr bool ExactlyEqual(const Quaternion& a, const Quaternion& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

}  // namespace engine

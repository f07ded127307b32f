#pragma once
// 2D float vector. +X right, +Y up.

#include <cassert>
#include <cmath>

#include "engine/core/math/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Tolerance used by operator== (compared against the squared distance as
    // kEpsilon * kEpsilon) and by Normalize().
    static constexpr float kEpsilon = 1e-5f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // ---- constants ----
    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 PositiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector2 NegativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

    // ---- element access (0 = x, 1 = y) ----
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    // ---- length ----
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction, or Zero() when the length is <= kEpsilon.
    Vector2 Normalized() const {
        const float mag = Magnitude();
        if (mag > kEpsilon) return {x / mag, y / mag};
        return Zero();
    }
    void Normalize() { *this = Normalized(); }
    constexpr void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }

    // ---- operators ----
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    // Component-wise product / quotient.
    constexpr Vector2 operator*(const Vector2& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator/(const Vector2& o) const { return {x / o.x, y / o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(const Vector2& o) {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    constexpr Vector2& operator/=(const Vector2& o) {
        x /= o.x;
        y /= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // Approximate equality: squared distance < kEpsilon^2 (1e-10).
    constexpr bool operator==(const Vector2& o) const { return (*this - o).SqrMagnitude() < kEpsilon * kEpsilon; }
    // Bitwise-exact component comparison (for hashing, serialization round trips...).
    static constexpr bool ExactlyEqual(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

    // ---- static helpers ----
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // z component of the 3D cross product (positive when b is counter-clockwise of a).
    static constexpr float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
    // a rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& a) { return {-a.y, a.x}; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return a * b; }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        const Vector2 d = target - current;
        const float sqDist = d.SqrMagnitude();
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        const float dist = std::sqrt(sqDist);
        return current + d / dist * maxDistanceDelta;
    }
    // Unsigned angle in degrees, [0, 180]. 0 if either vector is (near) zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Signed angle in degrees, [-180, 180]: positive when `to` is counter-clockwise of `from`.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        return Angle(from, to) * Mathf::Sign(Cross(from, to));
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        if (sqr > maxLength * maxLength) {
            const float mag = std::sqrt(sqr);
            return v / mag * maxLength;
        }
        return v;
    }
    // Reflects direction off the line/plane with the given (unit) normal.
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
        const float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
    }
    // Vector projection of v onto onNormal (need not be unit). Zero if onNormal is zero.
    static constexpr Vector2 Project(const Vector2& v, const Vector2& onNormal) {
        const float sqr = Dot(onNormal, onNormal);
        if (sqr < Mathf::Epsilon) return Zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    // Per-frame critically damped spring, see Mathf::SmoothDamp.
    static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace engine

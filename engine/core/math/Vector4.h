/*
 * Plain four-float value type with arithmetic, lengths, blending and projection written as small
 * inline expressions. Distances, MoveTowards and the tolerant equality all reduce to
 * SqrMagnitude() of a difference, while Project rests on Dot. Here w counts like the other three
 * components: it adds to lengths and dot products, and nothing divides by it. Functions that reach
 * std::sqrt, directly or through Magnitude(), are not constexpr.
 */
#pragma once
// 4D float vector (homogeneous coordinates, shader parameters, matrix columns).

#include <cassert>
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // A length limit in Normalized(), but squared in operator==, which compares squared distances.
    static constexpr float kEpsilon = 1e-5f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w defaults to 0, the homogeneous form of a direction; pass 1 for a point that a matrix
    // should translate.
    explicit constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    explicit constexpr Vector4(const Vector2& v, float z_ = 0.0f, float w_ = 0.0f) : x(v.x), y(v.y), z(z_), w(w_) {}

    // Drops w without dividing by it, so a projected point needs its perspective divide done
    // separately.
    constexpr Vector3 XYZ() const { return {x, y, z}; }
    constexpr Vector2 XY() const { return {x, y}; }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 PositiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector4 NegativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    // Returns a reference to the member itself, so v[3] = 1.0f writes w. With NDEBUG the assert is
    // gone and an index outside 0 to 2 selects w.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Divides by the length, so (0, 3, 0, 4) with length 5 becomes (0, 0.6, 0, 0.8). Lengths up to
    // kEpsilon give Zero(), which avoids dividing by zero; callers that need a unit vector must
    // allow for that result.
    Vector4 Normalized() const {
        const float mag = Magnitude();
        if (mag > kEpsilon) return *this / mag;
        return Zero();
    }
    void Normalize() { *this = Normalized(); }
    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(const Vector4& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
    constexpr Vector4 operator/(const Vector4& o) const { return {x / o.x, y / o.y, z / o.z, w / o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    // The compound operators build the whole result with the matching binary operator before
    // assigning it, so the component rule lives in one place and o may be this same vector.
    constexpr Vector4& operator+=(const Vector4& o) {
        *this = *this + o;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        *this = *this - o;
        return *this;
    }
    constexpr Vector4& operator*=(const Vector4& o) {
        *this = *this * o;
        return *this;
    }
    constexpr Vector4& operator/=(const Vector4& o) {
        *this = *this / o;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        *this = *this * s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        *this = *this / s;
        return *this;
    }

    // Approximate equality: squared distance < kEpsilon^2 (1e-10).
    constexpr bool operator==(const Vector4& o) const { return (*this - o).SqrMagnitude() < kEpsilon * kEpsilon; }
    // No tolerance: Zero() and (1e-6, 0, 0, 0) are equal under operator== (1e-12 < 1e-10) but
    // differ here. A NaN component makes the result false even against itself.
    static constexpr bool ExactlyEqual(const Vector4& a, const Vector4& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).Magnitude(); }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) { return a * b; }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    // t is used as given, so values outside [0, 1] extrapolate: from 0 to 10 with t = 1.5 gives
    // 15.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Steps along the straight line to target without overshooting: from 0 towards x = 10, a step
    // of 3 gives x = 3 and a step of 12 returns target itself. A negative step moves away from
    // target.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        const Vector4 d = target - current;
        const float sqDist = d.SqrMagnitude();
        // Zero distance must leave here because the division below would be 0 / 0. The sign test
        // matters since squaring loses the sign: with distance 2 and step -3, 4 <= 9 would snap to
        // target instead of moving away.
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + d / std::sqrt(sqDist) * maxDistanceDelta;
    }
    // Dividing by the squared length means onNormal need not be unit: v = (3, 4, 0, 0) onto (2, 0,
    // 0, 0) gives 6 / 4 = 1.5, hence (3, 0, 0, 0).
    static constexpr Vector4 Project(const Vector4& v, const Vector4& onNormal) {
        const float sqr = Dot(onNormal, onNormal);
        if (sqr < Mathf::Epsilon) return Zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
};

// A member operator cannot have a float on its left, so 2.0f * v needs this free function.
constexpr Vector4 operator*(float s, const Vector4& v) { return v * s; }

}  // namespace engine

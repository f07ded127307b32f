/*
 * Two- and three-component int vectors, plus the std::hash specializations that let them be keys
 * in unordered containers. Arithmetic stays in int; values become float only for lengths,
 * distances and explicit conversions to the float vectors. Coming back from float means choosing
 * floor, ceiling or rounding by name. Equality is exact and the hashes read the same members, so
 * equal vectors hash alike. No operation checks for int overflow, so callers must keep components
 * small enough for the sums and products they ask for.
 */
#pragma once
// Integer vectors (grid cells, tile coordinates, pixel sizes) with std::hash support.

#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

    static constexpr Vector2Int Zero() { return {0, 0}; }
    static constexpr Vector2Int One() { return {1, 1}; }
    // Up is +y, so data whose rows count downwards needs its y flipped by the caller.
    static constexpr Vector2Int Up() { return {0, 1}; }
    static constexpr Vector2Int Down() { return {0, -1}; }
    static constexpr Vector2Int Left() { return {-1, 0}; }
    static constexpr Vector2Int Right() { return {1, 0}; }

    constexpr int operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    // Returns a reference, so v[1] = 5 writes y. The index is checked by assert alone; with
    // NDEBUG, anything but 0 selects y.
    constexpr int& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    // The sum is formed in int and must fit: with 32-bit int, (32767, 32767) gives 2147352578 and
    // still fits, while (32768, 32768) overflows, which is undefined behaviour for signed int.
    constexpr int SqrMagnitude() const { return x * x + y * y; }
    // The squared length is computed in int first, so its range limit applies here too. Float
    // holds every integer exactly only up to 2^24 (16777216); larger sums may be rounded before
    // the root.
    float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }
    constexpr void Set(int newX, int newY) {
        x = newX;
        y = newY;
    }
    // Clamps each component into [min, max].
    constexpr void Clamp(const Vector2Int& min, const Vector2Int& max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
    }

    constexpr Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    // Explicit, so int vectors never slip into float arithmetic unnoticed; write
    // static_cast<Vector2>(v) or call ToVector2().
    explicit constexpr operator Vector2() const { return ToVector2(); }

    constexpr Vector2Int operator-() const { return {-x, -y}; }
    constexpr Vector2Int operator+(const Vector2Int& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2Int operator-(const Vector2Int& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2Int operator*(const Vector2Int& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2Int operator*(int s) const { return {x * s, y * s}; }
    // Integer division (truncates towards zero, like C++ int division).
    constexpr Vector2Int operator/(int s) const { return {x / s, y / s}; }
    constexpr Vector2Int& operator+=(const Vector2Int& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2Int& operator-=(const Vector2Int& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2Int& operator*=(const Vector2Int& o) {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    constexpr Vector2Int& operator*=(int s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Truncates like operator/, so -1 / 2 and 1 / 2 both give 0. Dividing cell coordinates to find
    // a larger block therefore merges cells on both sides of the origin. s must not be 0: integer
    // division by zero is undefined.
    constexpr Vector2Int& operator/=(int s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact memberwise comparison, unlike the tolerant operator== of the float vectors. That makes
    // it transitive, as keys in hashed containers require.
    constexpr bool operator==(const Vector2Int&) const = default;

    // The difference is taken in int before the float length: (0, 0) to (3, 4) gives 5.
    static float Distance(const Vector2Int& a, const Vector2Int& b) { return (a - b).Magnitude(); }
    static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) { return a * b; }
    // Floor suits mapping positions to grid cells, because -0.5 lands in cell -1. A plain cast
    // would give 0 and make the cell around the origin twice as wide.
    static Vector2Int FloorToInt(const Vector2& v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(const Vector2& v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    // Mathf::RoundToInt decides which way exact halves go.
    static Vector2Int RoundToInt(const Vector2& v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
};

constexpr Vector2Int operator*(int s, const Vector2Int& v) { return v * s; }

// Follows the same rules as Vector2Int with a third axis. Forward is +z and Up is +y, the same
// axes as Vector3.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    // z may be left out, so {4, 2} is a cell in the z = 0 plane.
    constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    explicit constexpr Vector3Int(const Vector2Int& v, int z_ = 0) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vector3Int Zero() { return {0, 0, 0}; }
    static constexpr Vector3Int One() { return {1, 1, 1}; }
    static constexpr Vector3Int Up() { return {0, 1, 0}; }
    static constexpr Vector3Int Down() { return {0, -1, 0}; }
    static constexpr Vector3Int Left() { return {-1, 0, 0}; }
    static constexpr Vector3Int Right() { return {1, 0, 0}; }
    static constexpr Vector3Int Forward() { return {0, 0, 1}; }
    static constexpr Vector3Int Back() { return {0, 0, -1}; }

    constexpr int operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr int& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    // Three squares share the int range, so the limit is lower than in 2D: with 32-bit int, equal
    // components fit up to 26754.
    constexpr int SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }
    constexpr void Set(int newX, int newY, int newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    // Changes this vector in place. Both bounds are inclusive, so an index into a grid of n cells
    // needs n - 1 as max.
    constexpr void Clamp(const Vector3Int& min, const Vector3Int& max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
        z = Mathf::Clamp(z, min.z, max.z);
    }

    constexpr Vector3 ToVector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    explicit constexpr operator Vector3() const { return ToVector3(); }
    constexpr Vector2Int XY() const { return {x, y}; }
    // Ground-plane cell: z moves into the result's y and height is dropped, so (3, 7, 5) gives (3,
    // 5).
    constexpr Vector2Int XZ() const { return {x, z}; }

    constexpr Vector3Int operator-() const { return {-x, -y, -z}; }
    constexpr Vector3Int operator+(const Vector3Int& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3Int operator-(const Vector3Int& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3Int operator*(const Vector3Int& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vector3Int operator*(int s) const { return {x * s, y * s, z * s}; }
    // Integer division (truncates towards zero, like C++ int division).
    constexpr Vector3Int operator/(int s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3Int& operator+=(const Vector3Int& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3Int& operator-=(const Vector3Int& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3Int& operator*=(const Vector3Int& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    constexpr Vector3Int& operator*=(int s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3Int& operator/=(int s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3Int&) const = default;

    static float Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).Magnitude(); }
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) { return a * b; }
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
};

constexpr Vector3Int operator*(int s, const Vector3Int& v) { return v * s; }

namespace detail {
// Mixes value into seed so that order counts: (1, 2) and (2, 1) take different paths, where a bare
// XOR of the two hashes would always collide. The added constant keeps a zero seed with a zero
// value from giving 0. The arithmetic is unsigned, so wrapping is well defined.
constexpr std::size_t HashCombine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
}  // namespace detail

}  // namespace engine

// Lets std::unordered_map and std::unordered_set take Vector2Int keys without naming a hasher. A
// member added to operator== can be left out of the hash at the cost of collisions, but hashing
// something that == ignores would break lookups.
template <>
struct std::hash<engine::Vector2Int> {
    std::size_t operator()(const engine::Vector2Int& v) const noexcept {
        std::size_t h = std::hash<int>{}(v.x);
        return engine::detail::HashCombine(h, std::hash<int>{}(v.y));
    }
};

template <>
struct std::hash<engine::Vector3Int> {
    std::size_t operator()(const engine::Vector3Int& v) const noexcept {
        std::size_t h = std::hash<int>{}(v.x);
        // Each result becomes the seed of the next step, so z is mixed into a value that already
        // depends on x and y. Keep the hashes in memory only, since std::hash values may differ
        // between library implementations.
        h = engine::detail::HashCombine(h, std::hash<int>{}(v.y));
        return engine::detail::HashCombine(h, std::hash<int>{}(v.z));
    }
};

#pragma once
// Scalar math helpers for the engine (float based).
//
// Engine-wide conventions (see also Vector3.h / Quaternion.h):
//   * Left-handed coordinates, +Y up, +Z forward, +X right.
//   * Angles passed to and returned from the public API are in degrees unless a
//     function says otherwise (Sin/Cos/Atan2 etc. are radians, like <cmath>).

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float TAU = 2.0f * PI;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest positive (denormal) float, as in the usual engine convention. It is
// NOT a tolerance: use Approximately() or an explicit tolerance for comparisons.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

// ---- basic helpers ----------------------------------------------------------

constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
constexpr int Abs(int v) { return v < 0 ? -v : v; }

constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }

// Returns 1 for values >= 0 (including 0) and -1 for negative values.
constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

constexpr float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
constexpr int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// ---- thin <cmath> wrappers (radians) ------------------------------------------

inline float Sqrt(float f) { return std::sqrt(f); }
inline float Sin(float rad) { return std::sin(rad); }
inline float Cos(float rad) { return std::cos(rad); }
inline float Tan(float rad) { return std::tan(rad); }
inline float Asin(float f) { return std::asin(f); }
inline float Acos(float f) { return std::acos(f); }
inline float Atan(float f) { return std::atan(f); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Exp(float p) { return std::exp(p); }
inline float Log(float f) { return std::log(f); }
inline float Log(float f, float base) { return std::log(f) / std::log(base); }
inline float Log10(float f) { return std::log10(f); }
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
// Rounds half to even (2.5 -> 2, 3.5 -> 4), like the usual engine convention.
inline float Round(float f) { return std::nearbyint(f); }
inline bool IsFinite(float f) { return std::isfinite(f); }

inline int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
// Rounds half to even (2.5 -> 2, 3.5 -> 4), like the usual engine convention.
inline int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }

// ---- interpolation ------------------------------------------------------------

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

// Where `value` lies between a and b, clamped to [0, 1]. Returns 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
    if (a != b) return Clamp01((value - a) / (b - a));
    return 0.0f;
}

// Moves current towards target by at most maxDelta (negative maxDelta moves away).
constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Interpolates from `from` to `to` with smoothing at both ends (t clamped).
constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Loops t so it is never smaller than 0 and always smaller than length
// (length must be > 0). Repeat(-1, 360) == 359, Repeat(360, 360) == 0.
inline float Repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    // Floating-point rounding can land exactly on `length` (e.g. Repeat(-1e-7, 360));
    // keep the result half-open so wrapped angles stay in [0, length).
    if (r >= length) r = 0.0f;
    if (r < 0.0f) r = 0.0f;
    return r;
}

// Ping-pongs t between 0 and length (length must be > 0).
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

// Shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// Lerp for angles in degrees that wraps around 360 along the shortest way.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// MoveTowards for angles in degrees, along the shortest way.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    target = current + delta;
    return MoveTowards(current, target, maxDelta);
}

// True when a and b are within a small relative tolerance of each other.
inline bool Approximately(float a, float b) { return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f); }

// Critically damped spring towards target ("SmoothDamp"): call once per frame,
// keeping currentVelocity between calls. smoothTime is roughly the time to reach
// the target; maxSpeed caps the speed (pass Mathf::Infinity for no cap). The result
// never overshoots the target. deltaTime <= 0 leaves current and velocity unchanged.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// SmoothDamp for angles in degrees (goes the shortest way around).
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime);

// ---- misc ---------------------------------------------------------------------

constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
constexpr int NextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    std::uint32_t v = static_cast<std::uint32_t>(value - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

// sRGB transfer function (exact piecewise formula).
inline float GammaToLinearSpace(float value) {
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}
inline float LinearToGammaSpace(float value) {
    if (value <= 0.0031308f) return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace Mathf

}  // namespace engine

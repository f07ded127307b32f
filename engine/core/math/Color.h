/*
 * Holds colours in two forms: floats for arithmetic, blending and colour-space conversion, and
 * bytes for compact storage and exact comparison. Float operations do not clamp unless they say
 * so, so values above 1 survive until a conversion to bytes or a non-HDR HSV conversion cuts them
 * off. Going from bytes to floats and back returns the same bytes, while going from floats to
 * bytes loses range and precision. Byte interpolation is done by converting to floats, blending
 * there and rounding once at the end.
 */
#pragma once
// RGBA colours: Color (float components, normally 0..1, may exceed 1 for HDR)
// and Color32 (8-bit components).

#include <cassert>
#include <cmath>
#include <cstdint>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector4.h"

namespace engine {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Opaque by default, so Color() equals Black() and not Clear().
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Copies x, y, z, w to r, g, b, a without clamping; explicit, so a vector never turns into a
    // colour unnoticed.
    explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

    // ---- named colours ----
    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // The usual engine "yellow" is slightly warm: (1, 0.92, 0.016).
    static constexpr Color Yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color Grey() { return Gray(); }
    // Fully transparent black.
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    constexpr Vector4 ToVector4() const { return {r, g, b, a}; }
    explicit constexpr operator Vector4() const { return ToVector4(); }

    // Indices 0 to 3 select r, g, b, a. Where NDEBUG removes the assert, other indices end up at
    // a.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
    }
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
    }

    // Perceived brightness (Rec. 601 luma weights).
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha is left out; a result above 1 marks an HDR colour.
    constexpr float MaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    // sRGB -> linear (exact sRGB curve); alpha unchanged.
    Color Linear() const {
        // A channel of 0.5 becomes about 0.214. Nothing is clamped, so HDR values keep their
        // excess.
        return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
    }
    // linear -> sRGB (exact sRGB curve); alpha unchanged.
    Color Gamma() const {
        return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // ---- operators (component-wise) ----
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too: White() * 0.5f has alpha 0.5. Follow with WithAlpha to dim a colour but
    // keep its opacity.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr Color& operator+=(const Color& o) {
        *this = *this + o;
        return *this;
    }
    constexpr Color& operator-=(const Color& o) {
        *this = *this - o;
        return *this;
    }
    // The product is complete before it is assigned, so c *= c reads unmodified channels.
    constexpr Color& operator*=(const Color& o) {
        *this = *this * o;
        return *this;
    }
    constexpr Color& operator*=(float s) {
        *this = *this * s;
        return *this;
    }
    constexpr Color& operator/=(float s) {
        *this = *this / s;
        return *this;
    }
    // Approximate equality, as Vector4 (squared distance < 1e-10).
    constexpr bool operator==(const Color& o) const { return ToVector4() == o.ToVector4(); }
    // Bitwise-close is not enough here, and a NaN channel makes the result false even for a colour
    // compared with itself.
    static constexpr bool ExactlyEqual(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }

    // t outside [0, 1] extrapolates: a channel going from 0.2 to 0.6 reaches 0.8 at t = 1.5. Lerp
    // would stop at 0.6.
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

    // ---- HSV (all components in [0, 1]; hue 0 = red, 1/3 = green, 2/3 = blue) ----
    // Alpha is ignored. Grey colours report hue 0 and saturation 0.
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
    // Hue wraps (1.25 == 0.25). With hdr = false the result is clamped to [0, 1].
    // Alpha of the result is 1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

constexpr Color operator*(float s, const Color& c) { return c * s; }

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Float colour -> 8 bits: each component clamped to [0, 1], times 255, rounded.
    explicit Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    // Dividing by 255, not 256, makes byte 255 exactly 1.0, the counterpart of the scaling in
    // ToByte.
    constexpr Color ToColor() const {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                static_cast<float>(a) / 255.0f};
    }
    explicit constexpr operator Color() const { return ToColor(); }
    // Packed as 0xRRGGBBAA.
    constexpr std::uint32_t ToRGBA() const {
        // Widening to 32 bits unsigned before the shift keeps a red of 128 or more out of a signed
        // int's sign bit. (255, 128, 0, 255) packs to 0xFF8000FF.
        return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
    }
    static constexpr Color32 FromRGBA(std::uint32_t rgba) {
        // The casts keep the low 8 bits: for 0xFF8000FF, the shift by 16 leaves 0xFF80 and the
        // cast 0x80.
        return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
    }

    // Interpolates each channel and rounds to the nearest byte.
    static Color32 Lerp(const Color32& x, const Color32& y, float t) {
        // Color::Lerp clamps t. Halfway from 0 to 255 is 127.5, which rounds to 128.
        return Color32(Color::Lerp(x.ToColor(), y.ToColor(), t));
    }

    // Exact on all four bytes, unlike the approximate comparison of Color.
    constexpr bool operator==(const Color32&) const = default;

private:
    static std::uint8_t ToByte(float f) {
        // Clamp01 would pass NaN through, since both of its comparisons are false, and lround has
        // no defined result for it.
        if (!(f > 0.0f)) return 0;  // also maps NaN to 0
        return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(f) * 255.0f));
    }
};

}  // namespace engine

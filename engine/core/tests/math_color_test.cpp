/*
 * Checks float colors and their conversions to 8-bit channels, to hue, saturation and value, and
 * between gamma and linear space. Most conversions are tested in both directions, so a change to
 * one side has to keep its counterpart in step. Out-of-range inputs show where values are clamped
 * and where they pass through.
 */
#include "engine/core/math/Color.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/MathFormat.h"

namespace engine {
namespace {

TEST(ColorTest, ConstantsOperatorsLerp) {
    EXPECT_EQ(Color().a, 1.0f);
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
    EXPECT_EQ(Color::Clear().a, 0.0f);
    // Addition covers alpha too and does not clamp, so three opaque colors sum to an alpha of 3.
    EXPECT_TRUE(Color::Red() + Color::Green() + Color::Blue() == Color(1, 1, 1, 3));
    EXPECT_TRUE(Color::White() * 0.5f == Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Color::White() * Color::Red() == Color::Red());
    EXPECT_TRUE(Color::Lerp(Color::Black(), Color::White(), 0.5f) == Color::Gray());
    EXPECT_TRUE(Color::Lerp(Color::Black(), Color::White(), 3.0f) == Color::White());
    // Without clamping, t = 2 goes twice the way from 0 to 0.5 and reaches 1.
    EXPECT_TRUE(Color::LerpUnclamped(Color::Black(), Color::Gray(), 2.0f) == Color::White());
    EXPECT_NEAR(Color::White().Grayscale(), 1.0f, 1e-5f);
    EXPECT_EQ(Color(0.2f, 0.9f, 0.4f).MaxColorComponent(), 0.9f);
}

TEST(ColorTest, Color32Conversions) {
    struct C {
        Color c;
        Color32 expected;
    };
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5 and becomes 128, 0.25 gives 63.75
    // and becomes 64. Truncation would yield 127 and 63.
    const std::vector<C> cases = {
        {Color::White(), {255, 255, 255, 255}},
        {Color::Clear(), {0, 0, 0, 0}},
        {Color(0.5f, 0.25f, 1.0f, 1.0f), {128, 64, 255, 255}},
        {Color(2.0f, -1.0f, 0.0f, 1.0f), {255, 0, 0, 255}},  // clamped
    };
    for (const auto& c : cases) EXPECT_EQ(Color32(c.c), c.expected) << c.c;
    // Every byte value must survive the trip through float. The counter is an int because a
    // uint8_t would wrap before reaching 256.
    for (int v = 0; v < 256; ++v) {
        const Color32 c32(static_cast<std::uint8_t>(v), 0, static_cast<std::uint8_t>(255 - v), 10);
        EXPECT_EQ(Color32(c32.ToColor()), c32);
    }
    // Red sits in the highest byte and alpha in the lowest.
    EXPECT_EQ(Color32::FromRGBA(0x11223344u), Color32(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(Color32(0x11, 0x22, 0x33, 0x44).ToRGBA(), 0x11223344u);
}

TEST(ColorTest, HsvRoundTrip) {
    struct C {
        Color rgb;
        float h, s, v;
    };
    // Hue is a fraction of a full turn, and colors without saturation report hue 0. For (0.2, 0.4,
    // 0.3) the spread is 0.2, so s = 0.2 / 0.4 = 0.5 and h = (2 + (0.3 - 0.2) / 0.2) / 6 =
    // 0.41667.
    const std::vector<C> cases = {
        {Color::Red(), 0.0f, 1.0f, 1.0f},
        {Color::Green(), 1.0f / 3.0f, 1.0f, 1.0f},
        {Color::Blue(), 2.0f / 3.0f, 1.0f, 1.0f},
        {Color::Cyan(), 0.5f, 1.0f, 1.0f},
        {Color::Magenta(), 5.0f / 6.0f, 1.0f, 1.0f},
        {Color::Black(), 0.0f, 0.0f, 0.0f},
        {Color::Gray(), 0.0f, 0.0f, 0.5f},
        {Color(0.5f, 0.25f, 0.25f), 0.0f, 0.5f, 0.5f},
        {Color(0.2f, 0.4f, 0.3f), 0.41666667f, 0.5f, 0.4f},
    };
    for (const auto& c : cases) {
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb;
        EXPECT_NEAR(s, c.s, 1e-5f) << c.rgb;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.rgb;
        EXPECT_TRUE(Color::HSVToRGB(h, s, v) == c.rgb) << c.rgb << " -> " << Color::HSVToRGB(h, s, v);
    }
    EXPECT_TRUE(Color::HSVToRGB(1.0f, 1.0f, 1.0f) == Color::Red());  // hue wraps
    // With the last argument false, a value of 2 is limited to 1 instead of giving a
    // brighter-than-white color.
    EXPECT_TRUE(Color::HSVToRGB(0.0f, 0.0f, 2.0f, false) == Color::White());
}

TEST(ColorTest, LinearGamma) {
    for (float f : {0.0f, 0.001f, 0.04f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        const Color c(f, f, f, 0.3f);
        EXPECT_TRUE(c.Linear().Gamma() == c) << f;
        // Alpha is not a light intensity, so it passes through unchanged.
        EXPECT_EQ(c.Linear().a, 0.3f);
    }
    // This is the sRGB curve, ((0.5 + 0.055) / 1.055)^2.4. A plain power of 2.2 gives about 0.218
    // and would fail.
    EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).Linear().r, 0.21404114f, 1e-5f);
}

}  // namespace
}  // namespace engine

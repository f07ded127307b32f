/*
 * Pins down the scalar math helpers at the inputs where they tend to break: empty ranges, negative
 * values, exact multiples, half turns and zero time steps. Tables of inputs and expected results
 * drive the range and angle tests, while single values cover the simpler functions. The smoothing
 * tests differ in that they simulate many frames, feeding value and velocity from one call into
 * the next.
 */
#include "engine/core/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// For InverseLerp, a and b are the ends of the range and c is the value located in it.
struct Case3 {
    float a, b, c, expected;
};

TEST(MathfTest, InverseLerpEdgeValues) {
    // The result is (c - a) / (b - a) limited to [0, 1]. The reversed range gives (2.5 - 10) / (0
    // - 10) = 0.75, and an empty range gives 0 even for a value far outside it.
    const std::vector<Case3> cases = {
        {0.0f, 10.0f, 5.0f, 0.5f},  {0.0f, 10.0f, 0.0f, 0.0f},
        {0.0f, 10.0f, 10.0f, 1.0f}, {0.0f, 10.0f, -5.0f, 0.0f},  // clamped below
        {0.0f, 10.0f, 15.0f, 1.0f},                              // clamped above
        {10.0f, 0.0f, 2.5f, 0.75f},                              // reversed range
        {3.0f, 3.0f, 3.0f, 0.0f},                                // a == b: no division by zero
        {3.0f, 3.0f, 100.0f, 0.0f}, {-4.0f, 4.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        const float r = Mathf::InverseLerp(c.a, c.b, c.c);
        EXPECT_FALSE(std::isnan(r));
        EXPECT_FLOAT_EQ(r, c.expected) << "InverseLerp(" << c.a << ", " << c.b << ", " << c.c << ")";
    }
}

TEST(MathfTest, RepeatEdgeValues) {
    struct C {
        float t, length, expected;
    };
    // Negative inputs wrap upwards, unlike with fmod: -725 lies in the third period below zero, so
    // the result is -725 + 3 * 360 = 355, not -5.
    const std::vector<C> cases = {
        {0.0f, 360.0f, 0.0f},   {360.0f, 360.0f, 0.0f},  {720.0f, 360.0f, 0.0f},    {-1.0f, 360.0f, 359.0f},
        {725.0f, 360.0f, 5.0f}, {-360.0f, 360.0f, 0.0f}, {-725.0f, 360.0f, 355.0f}, {2.5f, 1.0f, 0.5f},
        {-0.25f, 1.0f, 0.75f},  {3.0f, 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-4f) << "Repeat(" << c.t << ", " << c.length << ")";
    }
    // Tiny negatives would round up to exactly `length`; the result must stay half-open.
    for (float t : {-1e-7f, -1e-6f, -1e-10f, -0.0f, 360.0f * 1000.0f}) {
        // Floats near 360 are about 3e-5 apart, so -1e-7 + 360 rounds to 360 itself, which the
        // upper check rejects.
        const float r = Mathf::Repeat(t, 360.0f);
        EXPECT_GE(r, 0.0f) << t;
        EXPECT_LT(r, 360.0f) << t;
    }
}

TEST(MathfTest, DeltaAngleEdgeValues) {
    struct C {
        float current, target, expected;
    };
    // The difference is wrapped into one turn and then brought to the shorter side: 350 to 10 is
    // -340, wraps to 20 and stays; 10 to 350 is 340 and becomes -20. An exact half turn counts as
    // +180 from either direction.
    const std::vector<C> cases = {
        {0.0f, 0.0f, 0.0f},      {350.0f, 10.0f, 20.0f},   {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f},
        {0.0f, -180.0f, 180.0f}, {0.0f, 181.0f, -179.0f},  {0.0f, 540.0f, 180.0f},  {720.0f, 0.0f, 0.0f},
        {-90.0f, 90.0f, 180.0f}, {1080.0f, 1081.0f, 1.0f}, {45.0f, -45.0f, -90.0f},
    };
    for (const auto& c : cases) {
        const float d = Mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-4f) << "DeltaAngle(" << c.current << ", " << c.target << ")";
        EXPECT_GE(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathfTest, AngleHelpersGoTheShortWay) {
    // The result is not wrapped back: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f, 1e-4f);  // t clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // A step of 50 exceeds the 20 degrees left, so the target itself is returned, as 10 rather
    // than 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f, 1e-4f);
}

TEST(MathfTest, ScalarBasics) {
    // Zero counts as positive, so Sign does not return 0. The smoothing test below relies on a
    // result of 1 or -1.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 30.0f), 10.0f);
    // The step is a magnitude; its direction comes from the target.
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // The value climbs to 2 and falls back over a period of 4, so 3 gives 4 - 3 = 1, and 5 is one
    // past a full period and also gives 1.
    EXPECT_NEAR(Mathf::PingPong(3.0f, 2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Mathf::PingPong(5.0f, 2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Mathf::PingPong(1.5f, 2.0f), 1.5f, 1e-5f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, -1.0f), 0.0f);
    // Round half to even, like the usual engine convention.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    // Rounding halves away from zero would give -3 here.
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
    EXPECT_EQ(Mathf::RoundToInt(2.6f), 3);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_EQ(Mathf::NextPowerOfTwo(17), 32);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::PI, 180.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(0.5f)), 0.5f, 1e-5f);
    // These are checked by the compiler, so both functions must remain usable in constant
    // expressions.
    static_assert(Mathf::Clamp01(2.0f) == 1.0f);
    static_assert(Mathf::Abs(-2) == 2);
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    struct C {
        float from, to, smoothTime, maxSpeed, dt;
    };
    const std::vector<C> cases = {
        {0.0f, 10.0f, 0.3f, Mathf::Infinity, 1.0f / 60.0f}, {10.0f, -5.0f, 0.1f, Mathf::Infinity, 1.0f / 30.0f},
        {0.0f, 100.0f, 0.5f, 20.0f, 1.0f / 60.0f},   // speed capped
        {5.0f, 5.0f, 0.2f, Mathf::Infinity, 0.02f},  // already there
        {0.0f, 1.0f, 0.0f, Mathf::Infinity, 0.02f},  // smoothTime 0 is clamped, not NaN
    };
    for (const auto& c : cases) {
        float value = c.from;
        // SmoothDamp reads and updates this through a reference. It has to persist across the
        // loop, or each step would start from rest.
        float velocity = 0.0f;
        // Multiplying by the travel direction makes an overshoot positive either way. From 10 to
        // -5 the direction is -1, so a value of -6 gives (-6 + 5) * -1 = 1 and fails.
        const float dir = Mathf::Sign(c.to - c.from);
        // With the time steps above this is at least 20 simulated seconds. The capped case needs
        // at least 5 of them to cover 100 units at 20 per second.
        for (int i = 0; i < 1200; ++i) {
            value = Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime, c.maxSpeed, c.dt);
            ASSERT_FALSE(std::isnan(value));
            // Never past the target.
            if (c.to != c.from) {
                EXPECT_LE((value - c.to) * dir, 1e-4f);
            }
            if (c.maxSpeed < Mathf::Infinity) {
                EXPECT_LE(Mathf::Abs(velocity), c.maxSpeed * 1.01f);
            }
        }
        EXPECT_NEAR(value, c.to, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }
    // With a speed cap of 20/s, after 1 s we cannot have covered more than ~20 units.
    float v = 0.0f, vel = 0.0f;
    // Sixty steps of 1/60 make up that one second; velocity carries over in vel.
    for (int i = 0; i < 60; ++i) v = Mathf::SmoothDamp(v, 100.0f, vel, 0.5f, 20.0f, 1.0f / 60.0f);
    EXPECT_LE(v, 20.5f);
    // deltaTime 0 leaves everything unchanged (no NaN from dividing by dt).
    float vel2 = 3.0f;
    EXPECT_EQ(Mathf::SmoothDamp(7.0f, 2.0f, vel2, 0.3f, Mathf::Infinity, 0.0f), 7.0f);
    EXPECT_EQ(vel2, 3.0f);
    // The angle variant goes the short way round: 350 -> 10 passes through 360, not 180.
    float a = 350.0f, avel = 0.0f;
    // The angle is not wrapped, so it climbs from 350 towards 370. Going the long way would drop
    // it below the 349.9 limit, and the final comparison uses DeltaAngle because 370 and 10 are
    // the same heading.
    for (int i = 0; i < 600; ++i) {
        a = Mathf::SmoothDampAngle(a, 10.0f, avel, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        EXPECT_GE(a, 349.9f);
    }
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10.0f), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace engine

/*
 * Pins down the engine's random numbers: fixed sequences for given seeds, then the bounds of the
 * integer and float ranges. Random keeps one generator behind static calls, so InitState and every
 * draw affect whatever is drawn next. Tests that need a known sequence therefore seed first.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace engine {
namespace {

// Reseeds the shared generator, so the result depends on the seed alone and not on earlier draws.
std::vector<int> Draw(std::uint32_t seed) {
    Random::InitState(seed);
    std::vector<int> values;
    values.reserve(8);
    for (int i = 0; i < 8; ++i) values.push_back(Random::Range(0, 1000));
    return values;
}

TEST(Random, SeededSequenceIsFixedAcrossRunsAndPlatforms) {
    // mt19937 output is fixed by the standard and the mapping is ours, so these numbers must
    // never change; if they do, saved replays and seeded levels change with them.
    EXPECT_EQ(Draw(5489), (std::vector<int>{612, 302, 734, 585, 204, 391, 429, 985}));
    Random::InitState(42);
    // The comparison is exact, so even a change in rounding fails. Value uses up a draw, so
    // swapping these two checks would change both results.
    EXPECT_EQ(Random::Value(), 0.37454012f);
    EXPECT_EQ(Random::Range(-10.0f, 10.0f), 5.93086147f);
    EXPECT_EQ(Draw(7), Draw(7));
    EXPECT_NE(Draw(7), Draw(8));
}

TEST(Random, IntRangeStaysInBoundsAndCoversIt) {
    Random::InitState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = Random::Range(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
        seen.insert(value);
    }
    // The upper bound is exclusive: -3 to 3 makes seven values.
    EXPECT_EQ(seen.size(), 7u);
}

TEST(Random, IntRangeEdgeCases) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed integer range yields its first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(9, 10), 9);
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        const int value = Random::Range(INT_MIN, INT_MAX);  // span does not fit in an int
        ASSERT_LT(value, INT_MAX);
        // Seeing both signs shows that the wide span did not wrap to one side.
        sawNegative |= value < 0;
        sawPositive |= value > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, FloatsStayInsideInclusiveBounds) {
    Random::InitState(3);
    for (int i = 0; i < 2000; ++i) {
        const float unit = Random::Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
        const float value = Random::Range(0.1f, 0.3f);
        ASSERT_GE(value, 0.1f);
        // Unlike the integer overload, the float one may return its upper bound.
        ASSERT_LE(value, 0.3f);
    }
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    // Reversed float bounds still draw between the two, where the integer overload returns the
    // first.
    const float reversed = Random::Range(1.0f, -1.0f);
    EXPECT_GE(reversed, -1.0f);
    EXPECT_LE(reversed, 1.0f);
}

}  // namespace
}  // namespace engine

/*
 * Checks the vector types through their operators and static helpers: float vectors first, then
 * integer vectors and their hashing, and last the text that fmt produces for math types.
 * Whole-number arithmetic is compared with ExactlyEqual, while results of roots, angles or
 * repeated steps go through Near or a gtest tolerance. The expected signs of the angles rest on
 * the axis directions fixed by the first test. The tests work on local values, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math/MathFormat.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/math/VectorInt.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    // The tolerance bounds the distance between the two points, not the components one by one. A
    // NaN distance compares false here and so ends as a failure.
    if (Vector3::Distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

TEST(Vector3Test, AxesMatchTheLeftHandedConvention) {
    // Left-handed, Y up, Z forward, X right.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up()));
    // Negating a zero component can give -0.0, which still compares equal to 0.0, so an exact
    // comparison works here.
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Left(), -Vector3::Right()));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Back(), -Vector3::Forward()));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Down(), -Vector3::Up()));
    // Checked at compile time, so Dot and One must stay constexpr; 1 + 1 + 1 is exact in float.
    static_assert(Vector3::Dot(Vector3::One(), Vector3::One()) == 3.0f);
}

TEST(Vector3Test, ArithmeticAndEquality) {
    // Small whole numbers and halves are exact in float, which is why the results below can be
    // compared without a tolerance.
    const Vector3 a{1, 2, 3}, b{4, 5, 6};
    EXPECT_TRUE(Vector3::ExactlyEqual(a + b, {5, 7, 9}));
    EXPECT_TRUE(Vector3::ExactlyEqual(b - a, {3, 3, 3}));
    EXPECT_TRUE(Vector3::ExactlyEqual(a * 2.0f, {2, 4, 6}));
    EXPECT_TRUE(Vector3::ExactlyEqual(2.0f * a, {2, 4, 6}));
    EXPECT_TRUE(Vector3::ExactlyEqual(b / 2.0f, {2, 2.5f, 3}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Scale(a, b), {4, 10, 18}));
    EXPECT_TRUE(Vector3::ExactlyEqual(a * b, {4, 10, 18}));
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[2], 3.0f);
    Vector3 c = a;
    c[1] = 9.0f;
    EXPECT_EQ(c.y, 9.0f);
    // == is approximate: squared distance below 1e-10.
    EXPECT_TRUE(a == Vector3(1.0f + 5e-6f, 2.0f, 3.0f));
    // An offset of 2e-5 squares to 4e-10, above the 1e-10 limit; the 5e-6 used before it squares
    // to 2.5e-11, below it.
    EXPECT_FALSE(a == Vector3(1.0f + 2e-5f, 2.0f, 3.0f));
    EXPECT_TRUE(a != b);
    // The same pair that passes == must fail here, which keeps the two kinds of equality apart.
    EXPECT_FALSE(Vector3::ExactlyEqual(a, Vector3(1.0f + 5e-6f, 2.0f, 3.0f)));
}

TEST(Vector3Test, LengthAndNormalize) {
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).SqrMagnitude(), 25.0f);
    EXPECT_TRUE(Near(Vector3(0, 0, 10).Normalized(), Vector3::Forward()));
    // A length of 1e-6 counts as zero: the result is the zero vector, not a unit vector blown up
    // from rounding noise.
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3(0, 1e-6f, 0).Normalized(), Vector3::Zero()));
    Vector3 v{0, -3, 0};
    v.Normalize();
    EXPECT_TRUE(Near(v, Vector3::Down()));
    // Length 10 is cut to 2 with the direction kept; the next check shows that a vector already
    // under the limit is left alone.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2.0f), {0, 0, 2}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 1}, 2.0f), {0, 0, 1}));
}

TEST(Vector3Test, AnglesProjectionsReflections) {
    struct C {
        Vector3 from, to;
        float angle, signedAroundUp;
    };
    // Angle is unsigned, while SignedAngle takes its sign from the axis: Cross(Forward, Right) is
    // Up, so turning right is +90 about Up and turning left is -90. Opposite vectors have no
    // turning side, and +180 is the expected answer. The inputs need not be unit length, as the
    // factor 5 and {1, 0, 1} show.
    const std::vector<C> cases = {
        {Vector3::Forward(), Vector3::Right(), 90.0f, 90.0f},
        {Vector3::Forward(), Vector3::Left(), 90.0f, -90.0f},
        {Vector3::Forward(), Vector3::Back(), 180.0f, 180.0f},
        {Vector3::Forward(), Vector3::Forward() * 5.0f, 0.0f, 0.0f},
        {Vector3::Forward(), {1, 0, 1}, 45.0f, 45.0f},
        {Vector3::Zero(), Vector3::Forward(), 0.0f, 0.0f},  // degenerate: 0, not NaN
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f) << c.from << " " << c.to;
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, Vector3::Up()), c.signedAroundUp, 1e-3f)
            << c.from << " " << c.to;
    }
    // The target need not be normalized: the dot product 8 over the squared length 4 gives 2, and
    // 2 * {0, 2, 0} is {0, 4, 0}.
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
    // Projecting on a zero vector would divide zero by zero, so the result is defined as zero.
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, Vector3::Zero()), Vector3::Zero()));
    // This is what Project leaves over: {3, 4, 5} - {0, 4, 0}.
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, {0, 2, 0}), {3, 0, 5}));
    // The dot product with the normal is -1, so twice the normal is added: {1, -1, 0} + {0, 2, 0}.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 0.25f), {2.5f, 0, 0}));
    // Lerp clamps its factor, so 2 acts as 1 and stops at the end point; LerpUnclamped below runs
    // on to 20.
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), {20, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3.0f), {3, 0, 0}));
    // A step of 30 is longer than the gap of 10 and lands on the target without passing it.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 30.0f), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Min({1, 5, 3}, {4, 2, 6}), {1, 2, 3}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, 3}, {4, 2, 6}), {4, 5, 6}));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
}

TEST(Vector3Test, SmoothDampConverges) {
    Vector3 pos{0, 0, 0}, vel;
    const Vector3 target{10, -4, 3};
    float prevDist = Vector3::Distance(pos, target);
    for (int i = 0; i < 600; ++i) {
        // vel carries the speed from one call to the next and must not be reset inside the loop.
        // The 600 steps of 1/60 add up to 10 seconds, 40 times the smoothing time.
        pos = Vector3::SmoothDamp(pos, target, vel, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        const float d = Vector3::Distance(pos, target);
        // The 1e-5 slack allows for rounding once the distance is close to zero.
        EXPECT_LE(d, prevDist + 1e-5f);  // monotonic approach, no overshoot
        prevDist = d;
    }
    EXPECT_TRUE(Near(pos, target, 1e-3f));
    EXPECT_LT(vel.Magnitude(), 1e-2f);
}

TEST(Vector2Test, BasicsAndConversions) {
    EXPECT_FLOAT_EQ(Vector2(3, 4).Magnitude(), 5.0f);
    EXPECT_NEAR(Vector2::Angle(Vector2::Right(), Vector2::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f, 1e-4f);
    // Counter-clockwise is positive in 2D, so swapping the arguments flips the sign; Perpendicular
    // below turns the same way.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90.0f, 1e-4f);
    EXPECT_TRUE(Vector2::Perpendicular(Vector2::Right()) == Vector2::Up());
    const Vector3 v{1, 2, 3};
    EXPECT_TRUE(v.XY() == Vector2(1, 2));
    // Z lands in the y slot of the Vector2. FromXZ reverses this and takes the missing height as
    // its second argument.
    EXPECT_TRUE(v.XZ() == Vector2(1, 3));
    EXPECT_TRUE(Vector3::FromXZ({1, 3}, 2) == v);
    EXPECT_TRUE(Vector3(Vector2(1, 2), 3) == v);
    EXPECT_TRUE(Vector4(v, 1).XYZ() == v);
    EXPECT_EQ(Vector4(v, 1).w, 1.0f);
    Vector2 p{0, 0}, vel;
    for (int i = 0; i < 600; ++i) p = Vector2::SmoothDamp(p, {5, 5}, vel, 0.2f, Mathf::Infinity, 0.02f);
    // Vector2 is compared after 12 seconds of damping, 60 times the smoothing time.
    EXPECT_TRUE(p == Vector2(5, 5));
}

TEST(VectorIntTest, ArithmeticEqualityAndHashing) {
    const Vector2Int a{1, 2}, b{3, -4};
    EXPECT_EQ(a + b, Vector2Int(4, -2));
    EXPECT_EQ(a * 3, Vector2Int(3, 6));
    EXPECT_EQ(Vector2Int::Scale(a, b), Vector2Int(3, -8));
    // Flooring goes towards negative infinity: -0.5 becomes -1, where a plain cast to int would
    // give 0.
    EXPECT_EQ(Vector2Int::FloorToInt({-0.5f, 1.5f}), Vector2Int(-1, 1));
    EXPECT_EQ(Vector3Int::RoundToInt({0.4f, 0.6f, -1.6f}), Vector3Int(0, 1, -2));
    EXPECT_EQ(Vector3Int(1, 2, 3).ToVector3(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(Vector3Int::Distance({0, 0, 0}, {0, 3, 4}), 5.0f);

    std::unordered_set<Vector2Int> cells;
    for (int x = -20; x < 20; ++x)
        for (int y = -20; y < 20; ++y) cells.insert({x, y});
    // 40 * 40 distinct cells, negative coordinates included; fewer would mean that unequal cells
    // compare equal.
    EXPECT_EQ(cells.size(), 1600u);
    EXPECT_TRUE(cells.count({-20, 19}));
    EXPECT_FALSE(cells.count({20, 0}));
    std::unordered_map<Vector3Int, int> m;
    m[{1, 2, 3}] = 7;
    m[{3, 2, 1}] = 8;
    EXPECT_EQ(m.size(), 2u);
    // The extra parentheses keep the preprocessor from splitting the braced key at its commas.
    EXPECT_EQ((m[{1, 2, 3}]), 7);
    // A hash may collide without breaking the map, but this pair checks that the order of the
    // components counts.
    EXPECT_NE(std::hash<Vector3Int>{}({1, 2, 3}), std::hash<Vector3Int>{}({3, 2, 1}));
}

TEST(MathFormatTest, VectorsQuaternionsAndColorsFormat) {
    EXPECT_EQ(fmt::format("{}", Vector3{1, 2.5f, -3}), "(1, 2.5, -3)");
    // The format spec is applied to each component, not to the finished text; the width in the
    // Vector2Int case works the same way.
    EXPECT_EQ(fmt::format("{:.2f}", Vector3{1, 2, 3}), "(1.00, 2.00, 3.00)");
    EXPECT_EQ(fmt::format("{}", Vector2{1, 2}), "(1, 2)");
    EXPECT_EQ(fmt::format("{}", Quaternion::Identity()), "(0, 0, 0, 1)");
    EXPECT_EQ(fmt::format("{}", Color::Red()), "RGBA(1, 0, 0, 1)");
    EXPECT_EQ(fmt::format("{}", Color32{255, 128, 0, 255}), "RGBA(255, 128, 0, 255)");
    EXPECT_EQ(fmt::format("{:>3}", Vector2Int{1, 2}), "(  1,   2)");
    // The second argument is the full size, so 2 prints as an extent of 1.
    EXPECT_EQ(fmt::format("{}", Bounds({0, 0, 0}, {2, 2, 2})), "Center: (0, 0, 0), Extents: (1, 1, 1)");
}

}  // namespace
}  // namespace engine
